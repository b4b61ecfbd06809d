/*
 * Strokes a finished fill: merges its outlines if asked, cuts it into dashes if asked, then builds
 * the stroke's outline by one of three routes. Equal distances become one area offset of each path
 * walked out and back; undashed shapes with merged input and clipped sides become a ring of two
 * outlines; the rest is built one side at a time. EndFill starts the run through Process, which
 * holds the geometry lock throughout and keeps the collected input in input_, so that a further
 * Process call works on the same geometry.
 */
#include "xplat/libs/offsetpath/src/offsetpath/single_sided_stroker.h"

#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/dash_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/geometry_lock.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_area.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/offsetpath/src/offsetpath/retro_splicer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {

namespace {

// Union mode 1 makes Process assert that all paths are closed, so open ones are closed while being
// stored. The open-path style is exempt and keeps its paths as they came.
bool StoreClosesOpenPaths(TOffsetObjIntrnl* object) {
    const OffsetParams& params = object->Params();
    return params.style != kOffsetOpenPath && params.unionMode == 1;
}

// Deletes the planar maps of a run when it ends, also when an exception passes.
struct MapsHolder {
    // Slots 0 and 1 hold the two sides, slot 2 their merge. A null slot is skipped, so a map that
    // has been consumed elsewhere must have its slot cleared.
    TPlnrMap* maps[3] = {nullptr, nullptr, nullptr};
    ~MapsHolder() {
        for (TPlnrMap* map : maps) {
            if (map) map->Delete();
        }
    }
};

// Appends a stored segment, reversed, to a stream: it runs from its end back to start.
void ReversedSegment(const TPathSegTmplt<double>* seg, double startX, double startY, long tag, TGeometryStream* s) {
    // The stream already stands at the segment's end, so the control points go out swapped: a
    // curve P0 P1 P2 P3 is sent as P2, P1, P0. The caller supplies the start because a segment
    // holds only its control points and its end.
    if (seg->IsCurve()) {
        const auto* c = static_cast<const TUserCurveTmplt<double>*>(seg);
        s->Curveto(c->x2, c->y2, c->x, c->y, startX, startY, tag);
    } else {
        s->Lineto(startX, startY, tag);
    }
}

// In a line x, y is the end point, but in a curve it is the first control point and the end is x3,
// y3. Code that handles both kinds must therefore ask for EndX and EndY.
void ForwardSegment(const TPathSegTmplt<double>* seg, long tag, TGeometryStream* s) {
    if (seg->IsCurve()) {
        const auto* c = static_cast<const TUserCurveTmplt<double>*>(seg);
        s->Curveto(c->x, c->y, c->x2, c->y2, c->x3, c->y3, tag);
    } else {
        s->Lineto(seg->x, seg->y, tag);
    }
}

}  // namespace

// Whether open paths get closed is settled here from the object's own parameters, before any path
// arrives. Parameters given to a later Process call do not change it.
TSingleSidedStroker::TSingleSidedStroker(TOffsetObjIntrnl* offsetObject)
    : TStrmToDblUserGeom(offsetObject, StoreClosesOpenPaths(offsetObject), true), offsetObject_(offsetObject) {}

TSingleSidedStroker::~TSingleSidedStroker() = default;

// The fill must be ended in the store first, because Process takes the object out of that store.
void TSingleSidedStroker::EndFill() {
    TStrmToDblUserGeom::EndFill();
    Process(&offsetObject_->Params(), offsetObject_->ResultStream());
}

void TSingleSidedStroker::Process(const OffsetParams* params, TGeometryStream* out) {
    GeometryLockGuard guard(GeometryLock());
    const int fillRule = WindingRuleToFillRule(params->windingRule);
    // Taken from the store only once: GetObj leaves a new empty object behind, so asking again on
    // a second run would lose the geometry.
    if (!input_) input_ = GetObj(fillRule, kOffsetColorFilled, kOffsetColorClear);
    if (!input_) return;
    bool allClosed = true;
    for (const TUserPathD* path = input_->firstPath; path; path = path->next) allClosed = allClosed && path->closed;

    // Magnitudes are compared, so offsets 3 and -3 count as equal.
    const bool distancesDiffer = std::fabs(params->offset1) != std::fabs(params->offset2);
    // Second union mode 0 turns clipping off, 1 insists on it and asserts closed paths, and other
    // values clip only when all paths are closed and the distances differ.
    auto clipBySecondMode = [&] {
        if (params->secondUnionMode == 0) return false;
        if (params->secondUnionMode == 1) {
            SSAssert(allClosed, "clipped sides need closed paths");
            return true;
        }
        return allClosed && distancesDiffer;
    };
    bool mergeInput = false, clipSides = false;
    // Mode 1 insists on merging. Mode 0 turns off merging and clipping alike, and in the remaining
    // modes a winding rule of 0 or a single open path does the same. Clipping is thus never chosen
    // without merging.
    if (params->unionMode == 1) {
        SSAssert(allClosed, "merged input needs closed paths");
        mergeInput = true;
        clipSides = clipBySecondMode();
    } else if (params->unionMode != 0 && params->windingRule != 0 && allClosed) {
        mergeInput = true;
        clipSides = clipBySecondMode();
    }

    // Temporaries live to the end of the run, also when a failure passes through.
    TUserObjD* work = input_.get();
    // work and clip only borrow: the objects belong to input_, merged and dashed. Both may point
    // at the merged shape; dashing then replaces work, while clip stays the undashed shape.
    TUserObjD* clip = nullptr;
    std::unique_ptr<TStrmToDblUserGeom> mergedStore;
    std::unique_ptr<TUserObjD> merged;
    if (mergeInput || clipSides) {
        mergedStore = std::make_unique<TStrmToDblUserGeom>(offsetObject_, false, true);
        offsetObject_->FillOutlineToStream(input_.get(), mergedStore.get(), nullptr, 0);
        merged = mergedStore->GetObj(fillRule, kOffsetColorFilled, kOffsetColorClear);
        if (mergeInput) work = merged.get();
        if (clipSides) clip = merged.get();
    }
    if (!work) return;

    std::unique_ptr<TStrmToDblUserGeom> dashStore;
    std::unique_ptr<TUserObjD> dashed;
    const bool dashedPattern = params->dash.count != 0;
    if (dashedPattern) {
        // Dashes stay open paths.
        dashStore = std::make_unique<TStrmToDblUserGeom>(offsetObject_, false, false);
        TDashFilter dash(dashStore.get(), params->dash.count, 1.1f * params->flatness, params->dash.lengths, 0.001);
        dash.SetDashState(params->dash.phase);
        PlayObjToStream(work, &dash);
        dashed = dashStore->GetObj(1, kOffsetColorFilled, kOffsetColorClear);
        if (!dashed) return;
        work = dashed.get();
    }

    // The order of the tests matters. Offsets 2 and 2 take the first route even when dashed.
    // Offsets 5 and 2 with both union modes at 1 take the ring route, but with a dash pattern they
    // go side by side, since dashes are open paths and have no inner and outer outline.
    if (!distancesDiffer) {
        StrokeEqualSides(work, params, out);
    } else if (!dashedPattern && mergeInput && clipSides) {
        StrokeClosedShapes(work, params, out);
    } else {
        StrokeEachSide(work, clip, params, out);
    }
}

void TSingleSidedStroker::StrokeEqualSides(TUserObjD* work, const OffsetParams* params, TGeometryStream* out) {
    TOffsetArea area(offsetObject_);
    // An EndFill is sent after each open path below, while the offset is to run just once, in the
    // Process call after the loop.
    area.SetRunOnEndFill(false);
    area.SetMergeInput(false);
    for (const TUserPathD* path = work->firstPath; path; path = path->next) {
        if (!path->last) continue;
        const bool closed = path->closed;
        // The segments walked forward: all of them, less a closing segment a store made for an open path.
        const TPathSegTmplt<double>* first = path->First();
        const TPathSegTmplt<double>* last = path->last;
        // Walking the added closing segment would stroke a line the open path never had. If it is
        // the only segment, nothing is left to stroke and the path is skipped.
        if (!closed && last->tag == 0) {
            if (last == first) continue;
            last = last->prev;
        }
        if (closed) area.BeginPath(path->EndX(), path->EndY());
        else area.BeginPath(path->startX, path->startY);
        for (const TPathSegTmplt<double>* seg = first;; seg = seg->next) {
            ForwardSegment(seg, seg->tag, &area);
            if (seg == last) break;
        }
        // A closed path yields two closed outlines running opposite ways. An open path stays one
        // outline: A, B, C is walked as A B C B A.
        if (closed) {
            area.EndPath(1, first->tag);
            area.BeginPath(path->startX, path->startY);
        }
        // Back again: at the far end of an open path a cap belongs, not a join.
        for (const TPathSegTmplt<double>* seg = last;; seg = seg->prev) {
            // The path-end bit belongs to the forward direction, so it is cleared on the way back
            // and set again only on the first segment after the turn of an open path.
            long tag = seg->tag & ~kTagPathEnd;
            if (!closed && seg == last) tag |= kTagPathEnd;
            double startX = seg == first ? path->startX : seg->prev->EndX();
            double startY = seg == first ? path->startY : seg->prev->EndY();
            ReversedSegment(seg, startX, startY, tag, &area);
            if (seg == first) break;
        }
        // The open outline ends back at the path's start, where the second cap belongs, hence the
        // path-end bit. If a closing segment was dropped above, path->last->tag is 0 and the bit
        // is all that remains.
        long endTag = closed ? (path->last->tag & ~kTagPathEnd) : (path->last->tag | kTagPathEnd);
        area.EndPath(closed ? 1 : 0, endTag);
        if (!closed) area.EndFill();
    }
    area.Process(params, out);
}

void TSingleSidedStroker::StrokeClosedShapes(TUserObjD* work, const OffsetParams* params, TGeometryStream* out) {
    TOffsetArea area(offsetObject_);
    area.SetRunOnEndFill(false);
    area.SetMergeInput(true);
    // The shape is collected once and may be offset twice below, with different parameters.
    PlayObjToStream(work, &area);

    // The inner outline, reversed, and the outer outline bound the stroke as a ring.
    if (params->offset2 == 0) {
        PlayObjToStreamInReverse(work, out);
    } else {
        OffsetParams inner = *params;
        // An area offset takes its distance from offset1, so the other side's distance goes there
        // negated: an offset2 of 3 becomes an offset by -3, which shrinks the shape.
        inner.offset1 = -params->offset2;
        TStrmToDblUserGeom innerStore(offsetObject_, false, true);
        area.Process(&inner, &innerStore);
        std::unique_ptr<TUserObjD> innerObj = innerStore.GetObj(1, kOffsetColorFilled, kOffsetColorClear);
        // If no inner object comes back, only the outer outline is sent.
        if (innerObj) PlayObjToStreamInReverse(innerObj.get(), out);
    }
    if (params->offset1 == 0) PlayObjToStream(work, out);
    else area.Process(params, out);
}

void TSingleSidedStroker::StrokeEachSide(TUserObjD* work, TUserObjD* clip, const OffsetParams* params,
                                         TGeometryStream* out) {
    // The loops entered into the maps must outlive the maps' reading: declared before the maps.
    TSplicedLoops loops;
    MapsHolder maps;
    TPlnrMap*& mapA = maps.maps[0];
    TPlnrMap*& mapB = maps.maps[1];
    // A side at distance 0 has no band and gets no map. The distances differ on this route, so at
    // least one side has one.
    if (params->offset2 != 0) mapA = offsetObject_->AllocPM();
    if (params->offset1 != 0) mapB = offsetObject_->AllocPM();
    if (clip) {
        // Side A stays inside the shape, side B outside it.
        if (mapA) {
            // Both maps are given the same clip object, so its colors must be set anew before each
            // Union.
            clip->insideColor = kOffsetColorClear;
            clip->outsideColor = kOffsetColorKnockedOut;
            offsetObject_->Union(mapA, clip);
        }
        if (mapB) {
            clip->insideColor = kOffsetColorKnockedOut;
            clip->outsideColor = kOffsetColorClear;
            offsetObject_->Union(mapB, clip);
        }
    }
    // With a clip no band may go straight to the output: it has to pass through the maps, where
    // the knocked-out area is entered.
    TGeometryStream* splicerOut = clip ? nullptr : out;

    // The count is tested first so that lengths[0] is read only when there is a pattern. With a
    // flatness of 0.1 the flag is set for a first dash shorter than 0.5.
    const bool flag = params->dash.count != 0 && params->dash.lengths[0] < 5 * params->flatness;
    std::unique_ptr<TOffsetFilter> filter = GetOffsetFilter(*params, nullptr, flag);
    const double d1 = std::fabs(params->offset1), d2 = std::fabs(params->offset2);
    for (TUserPathD* path = work->firstPath; path; path = path->next) {
        // The sign of the radius picks the side, whatever sign the parameters carry: offsets 3 and
        // 2 give radius -2 with other width 3, then radius 3 with other width 2.
        if (params->offset2 != 0) OffsetDashedSegs(path, -d2, d1, mapA, filter.get(), params, splicerOut, &loops);
        if (params->offset1 != 0) OffsetDashedSegs(path, d1, d2, mapB, filter.get(), params, splicerOut, &loops);
    }

    TPlnrMap* result = mapA ? mapA : mapB;
    if (mapA && mapB) {
        // Both sides are consumed by the merge.
        maps.maps[2] = offsetObject_->Planarizer()->MergeMaps(mapA, 1, mapB, 1, offsetObject_->ColorMethods());
        // Cleared before the status check: if that raises, the holder would otherwise delete maps
        // the merge has already consumed.
        mapA = mapB = nullptr;
        offsetObject_->CheckPlnrzrStatus();
        result = maps.maps[2];
    }
    if (result) {
        offsetObject_->ExtractPMRegions(result, out);
        offsetObject_->CheckPlnrzrStatus();
    }
}

void TSingleSidedStroker::OffsetDashedSegs(TUserPathD* path, double radius, double otherWidth, TPlnrMap* map,
                                           TOffsetFilter* filter, const OffsetParams* params, TGeometryStream* out,
                                           TSplicedLoops* keeper) {
    // The path plays through the filter into a splicer made for this path and side, which writes
    // to the map or the stream. The filter is shared by all calls, so its radius is set each time.
    filter->SetOffsetRadius(radius);
    TRetroSplicer splicer(offsetObject_, filter, otherWidth, params->cap, map, out, keeper);
    filter->SetNext(&splicer);
    PlayPathToStream(path, filter, true);
    // The last chunk is sent by hand once the whole path has played. After that the filter must
    // let go of the splicer, which dies with this call while the filter lives on.
    splicer.EmitChunk(true, splicer.LastTag(), splicer.Side() < 0);
    filter->SetNext(nullptr);
}

}  // namespace offsetpath
