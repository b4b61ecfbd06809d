/*
 * Geometry passes through planar maps here: objects are entered with an inside and an outside
 * colour, the map is flattened, and each filled region is replayed to a stream as fill, path and
 * segment calls. FillOutlineToStream does this directly, while FilteredFillOutlineToStream first
 * collects the regions in a store and replays only the paths that pass its tests. All maps share
 * one planarizer and one set of colour rules, so a planarizer error is read from the planarizer
 * once the regions are extracted and raised as an exception.
 */
#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"

#include <algorithm>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_lock.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_area.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_open_path.h"
#include "xplat/libs/offsetpath/src/offsetpath/region_paths.h"
#include "xplat/libs/offsetpath/src/offsetpath/single_sided_stroker.h"
#include "xplat/libs/offsetpath/src/offsetpath/stream_to_dbl_user_geom.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"

namespace offsetpath {

TOffsetColorMethods::TOffsetColorMethods() {
    fClearColor = kOffsetColorClear;
    fSecondClearColor = kOffsetColorKnockedOut;
}

void* TOffsetColorMethods::Composite(void* top, void* bottom) {
    // Knocked out wins from below as well as from above: 2 over 1 gives 1, 1 over 2 gives 1, and 2
    // over 0 gives 2.
    return bottom == kOffsetColorKnockedOut ? bottom : top;
}

TOffsetObjIntrnl::TOffsetObjIntrnl(TPlanarizer* planarizer, OffsetParams& params, float xOffset, float yOffset,
                                   double scale, OffsetSegmentCallback segmentCallback,
                                   OffsetEndCompoundPathCallback endCompoundPathCallback, void* callbackData,
                                   TPlnrGeometry* adapter)
    : xOffset_(xOffset),
      yOffset_(yOffset),
      scale_(scale),
      params_(params),
      planarizer_(planarizer),
      adapter_(adapter) {
    // The result stream gets the reciprocal, so lengths go back to client units: at scale 4 an
    // offset-space length of 8 returns as 2.
    resultStream_ = std::make_unique<TStreamToCallBack>(1.0 / scale, xOffset_, yOffset_, segmentCallback,
                                                        endCompoundPathCallback, callbackData);
    zone_ = NewZone(planarizer_);
    if (params_.progress) progress_ = std::make_unique<TeeProgress>(params_.progress);
}

TOffsetObjIntrnl::~TOffsetObjIntrnl() {
    GeometryLockGuard guard(GeometryLock());
    // The order matters: the progress task is detached while the planarizer still exists, and the
    // zone is deleted through the planarizer, so it must go before DeleteMe. The adapter is
    // released last.
    EndPlanarizerSubTask();
    if (planarizer_) {
        if (zone_) DeleteZone(planarizer_, zone_);
        planarizer_->DeleteMe();
    }
    resultStream_.reset();
    progress_.reset();
    adapter_.reset();
}

std::unique_ptr<TGeometryStream> TOffsetObjIntrnl::GetAreaOffsetFilter() {
    auto stream = std::make_unique<TOffsetArea>(this);
    stream->SetRunOnEndFill(true);
    stream->SetMergeInput(true);
    return stream;
}

// The stream keeps a plain pointer to this object, so it must not outlive it. With the run flag
// set, its EndFill processes the paths straight into ResultStream.
std::unique_ptr<TGeometryStream> TOffsetObjIntrnl::GetPathOffsetFilter() {
    auto stream = std::make_unique<TOffsetOpenPath>(this);
    stream->SetRunOnEndFill(true);
    return stream;
}

std::unique_ptr<TGeometryStream> TOffsetObjIntrnl::GetStrokePathFilter() {
    return std::make_unique<TSingleSidedStroker>(this);
}

TPlnrMap* TOffsetObjIntrnl::AllocPM() {
    return new (planarizer_) TPlnrMap(planarizer_, &colorMethods_, static_cast<TPlanarMap*>(nullptr));
}

void TOffsetObjIntrnl::Union(TPlnrMap*& map, TUserObjD* object) {
    // Returning before the map is made leaves an absent map null, which FillOutlineToStream
    // reports as false.
    if (!object) return;
    if (!map) map = AllocPM();
    planarizer_->EnterObj(map, object, &colorMethods_);
}

std::unique_ptr<TUserObjD> TOffsetObjIntrnl::Union(TPlnrMap*& map, TUserPathD* path, int fillRule,
                                                   TUserGeometryD& builder, bool knockOut) {
    auto wrapper = std::make_unique<TUserObjD>();
    wrapper->fReader = builder.Adapter();
    // The path stays with its owner; the wrapper only refers to it.
    wrapper->ownsPaths = false;
    wrapper->firstPath = path;
    wrapper->fillRule = fillRule;
    wrapper->insideColor = knockOut ? kOffsetColorKnockedOut : fillColor_;
    wrapper->outsideColor = kOffsetColorClear;
    wrapper->zNum = builder.NextZNum();
    Union(map, wrapper.get());
    return wrapper;
}

namespace {

// Deletes a planar map when the operation ends, also when an exception passes.
struct MapHolder {
    TPlnrMap* map = nullptr;
    ~MapHolder() {
        if (map) map->Delete();
    }
};

}  // namespace

bool TOffsetObjIntrnl::FillOutlineToStream(TUserObjD* object, TGeometryStream* stream, TUserObjD* clip,
                                           int clipInside) {
    GeometryLockGuard guard(GeometryLock());
    // Declared after the guard and so destroyed before it: the map is deleted while the lock is
    // still held, also when CheckPlnrzrStatus throws.
    MapHolder holder;
    if (clip) {
        // With clipInside 1 the clip's inside is knocked out and the object survives outside it;
        // any other value knocks out the outside instead. The caller's clip object is recoloured
        // in place. It is entered before the object because an area once knocked out cannot be
        // filled later.
        clip->insideColor = clipInside == 1 ? kOffsetColorKnockedOut : kOffsetColorClear;
        clip->outsideColor = clipInside == 1 ? kOffsetColorClear : kOffsetColorKnockedOut;
        holder.map = AllocPM();
        Union(holder.map, clip);
    }
    Union(holder.map, object);
    if (holder.map) ExtractPMRegions(holder.map, stream);
    CheckPlnrzrStatus();
    return holder.map != nullptr;
}

namespace {

// Chords of lines plus control-polygon lengths of curves, and the part of that from segments on the reversed
// side, summed in single precision.
void MeasurePath(const TUserPathD& path, float& length, float& tagged) {
    length = tagged = 0;
    if (!path.last) return;
    LongRealPoint current{path.startX, path.startY};
    for (const TPathSegTmplt<double>* seg = path.First();; seg = seg->next) {
        float piece;
        if (seg->IsCurve()) {
            const auto* c = static_cast<const TUserCurveTmplt<double>*>(seg);
            LongRealPoint p1{c->x, c->y}, p2{c->x2, c->y2}, p3{c->x3, c->y3};
            // The control polygon is never shorter than the curve, so this errs on the long side:
            // points (0,0), (0,3), (4,3), (4,0) give 3 + 4 + 3 = 10.
            piece = float(PointDistance(current, p1) + PointDistance(p1, p2) + PointDistance(p2, p3));
            current = p3;
        } else {
            LongRealPoint p{seg->x, seg->y};
            piece = float(PointDistance(current, p));
            current = p;
        }
        length += piece;
        if (seg->tag & kTagReversedSide) tagged += piece;
        if (seg == path.last) break;
    }
}

// The area of the box round a path's points: the outer boundary of a region has the largest.
double BoxArea(const TUserPathD& path) {
    // Starting from the start point gives a path without segments an area of 0.
    double x0 = path.startX, x1 = path.startX, y0 = path.startY, y1 = path.startY;
    if (path.last) {
        for (const TPathSegTmplt<double>* seg = path.First();; seg = seg->next) {
            const double x = seg->EndX(), y = seg->EndY();
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            if (seg->IsCurve()) {
                x0 = std::min(x0, seg->x), x1 = std::max(x1, seg->x), y0 = std::min(y0, seg->y), y1 = std::max(y1, seg->y);
            }
            if (seg == path.last) break;
        }
    }
    return (x1 - x0) * (y1 - y0);
}

}  // namespace

bool TOffsetObjIntrnl::FilteredFillOutlineToStream(TUserObjD* object, TGeometryStream* stream, float fraction,
                                                   float minimumLength, TUserObjD* clip, int clipInside,
                                                   const TOffsetDistanceCheck* check) {
    // All zero and no check means no filtering. Once filtering runs, a fraction of 0 lets no path
    // through, since a tagged length is never below 0; a fraction above 1 is what switches the tag
    // test off.
    if (fraction == 0 && minimumLength == 0 && !check) return FillOutlineToStream(object, stream, clip, clipInside);
    TStrmToDblUserGeom store(this, true, true);
    bool made = FillOutlineToStream(object, &store, clip, clipInside);
    std::unique_ptr<TUserObjD> regions = store.GetObj(1, kOffsetColorFilled, kOffsetColorClear);
    // The result tells whether a map was made, not whether anything reached the stream.
    if (!regions) return made;
    std::vector<const TUserPathD*> fill;
    auto sendFill = [&] {
        // The region's outer boundary decides for the whole region: its holes mean nothing without it.
        const TUserPathD* outer = nullptr;
        if (check) {
            // Starting below zero lets even a box without area be chosen, so a fill with
            // measurable paths has an outer boundary.
            double largest = -1;
            for (const TUserPathD* path : fill)
                if (double a = BoxArea(*path); a > largest) largest = a, outer = path;
            if (outer && !check->OnTrueBoundary(*outer)) {
                fill.clear();
                return;
            }
        }
        bool fillOpen = false;
        for (const TUserPathD* path : fill) {
            float length, tagged;
            MeasurePath(*path, length, tagged);
            // With fraction 0.1 and length 200, a tagged length of 15 passes and 20 does not. A
            // path of length 0 fails too, as 0 is not below 0.
            if (!(tagged < fraction * length && length > minimumLength)) continue;
            if (check && path != outer && !check->OnTrueBoundary(*path)) continue;
            // The fill is opened only for the first path kept, so a region that loses all its
            // paths sends nothing, not even an empty fill.
            if (!fillOpen) {
                stream->BeginFill();
                fillOpen = true;
            }
            PlayPathToStream(path, stream, false);
        }
        if (fillOpen) stream->EndFill();
        fill.clear();
    };
    for (const TUserPathD* path = regions->firstPath; path; path = path->next) {
        fill.push_back(path);
        if (path->endsFill) sendFill();
    }
    // Paths after the last end-of-fill mark still form a region of their own.
    if (!fill.empty()) sendFill();
    return made;
}

long TOffsetObjIntrnl::ExtractPMRegions(TPlnrMap* map, TGeometryStream* stream) {
    // FillOutlineToStream calls this with the lock already taken, so the same thread must be able
    // to take it again.
    GeometryLockGuard guard(GeometryLock());
    map->Flatten(1, 0, 0.1f, 1, nullptr);
    map->StartAREnumeration(0, -1, 0);
    unsigned skipped = 0;
    while (map->AdvanceAR(skipped)) {
        bool anyPath = false;
        long lastTag = 0;
        // A loop is closed only when the next one starts, so a region with one hole gives
        // BeginFill, BeginPath, segments, EndPath, BeginPath, segments. Each EndPath carries the
        // tag of its loop's last piece.
        EnumRegionPaths(map, [&](const RegionPathPiece& piece) {
            if (piece.firstOfLoop) {
                if (!anyPath) stream->BeginFill();
                else stream->EndPath(1, lastTag);
                stream->BeginPath(piece.points[0].x, piece.points[0].y);
                anyPath = true;
            }
            if (piece.isLine) {
                stream->Lineto(piece.points[3].x, piece.points[3].y, piece.tag);
            } else {
                stream->Curveto(piece.points[1].x, piece.points[1].y, piece.points[2].x, piece.points[2].y,
                                piece.points[3].x, piece.points[3].y, piece.tag);
            }
            lastTag = piece.tag;
        });
        // No further piece follows to close the last loop, so it is closed here; a region without
        // pieces sends nothing.
        if (anyPath) {
            stream->EndPath(1, lastTag);
            stream->EndFill();
        }
    }
    return static_cast<long>(skipped);
}

void TOffsetObjIntrnl::CheckPlnrzrStatus() {
    int error = PlnrGetErrorStatus(planarizer_);
    if (error == 0) return;
    // The hundreds give the status: 250 becomes 2, while 57 and 1200 both become 4. It is stored
    // before the throw because the exception itself carries no detail.
    int kind = error / 100;
    params_.status = (kind >= 1 && kind <= 3) ? kind : 4;
    throw TGMInternalException();
}

int TOffsetObjIntrnl::StartPlanarizerSubTask(long steps) {
    if (!progress_) return -1;
    int index = progress_->SubTaskCount();
    SubTaskProg* task = progress_->StartSubTask(steps);
    // Starting a sub-task destroys the previous one, so the planarizer must be pointed at the new
    // task before it sweeps again.
    planarizer_->fProgress = task;
    return index;
}

void TOffsetObjIntrnl::EndPlanarizerSubTask() {
    if (!progress_) return;
    // The pointer is cleared first because EndSubTask destroys the task it refers to.
    if (planarizer_) planarizer_->fProgress = nullptr;
    progress_->EndSubTask();
}

// Only offset1 is passed on, so a caller wanting another distance hands in a changed copy, as the
// open-path stream does to zero an offset below the flatness.
std::unique_ptr<TOffsetFilter> GetOffsetFilter(const OffsetParams& params, TGeometryStream* stream, bool flag) {
    const bool isArea = params.style == kOffsetArea || params.style == kOffsetStroke;
    return std::make_unique<TOffsetFilter>(stream, double(params.offset1), double(params.flatness), flag, isArea,
                                           params.join, params.cap, double(params.miterLimit),
                                           double(params.joinMinimum), double(params.joinRadius), 1.0,
                                           params.nonNegative, params.filterFlag);
}

}  // namespace offsetpath
