/*
 * Builds, walks, replays and frees paths held as rings of line and curve records. The builder
 * moves through its states as Moveto, Lineto and Curveto arrive; WrapUpCurrPath decides how a path
 * is closed and links it to the open object, which GetObj then hands to the caller. The reader
 * procs give the planar map the same rings with coordinates rounded to integers, while the Play
 * functions send them unrounded to a stream, forwards or backwards. Since a ring is entered at its
 * last segment, both appending and finding the first segment take constant time.
 */
#include "xplat/libs/offsetpath/src/offsetpath/path_store.h"

#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {

namespace {

// Segment records carry tags as signed 16-bit values.
int16_t Tag16(long tag) { return static_cast<int16_t>(tag); }

}  // namespace

// The kind alone decides the cast, so a record marked kCurve must have been allocated as a
// TUserCurveTmplt.
template <typename T>
T TPathSegTmplt<T>::EndX() const {
    return IsCurve() ? static_cast<const TUserCurveTmplt<T>*>(this)->x3 : x;
}

template <typename T>
T TPathSegTmplt<T>::EndY() const {
    return IsCurve() ? static_cast<const TUserCurveTmplt<T>*>(this)->y3 : y;
}

namespace {

// Deletes through the type the record was allocated as, which kind has to state correctly.
template <typename T>
void DeleteSeg(TPathSegTmplt<T>* seg) {
    if (seg->IsCurve()) delete static_cast<TUserCurveTmplt<T>*>(seg);
    else delete seg;
}

}  // namespace

// ---- paths

template <typename T>
TUserPathTmplt<T>::~TUserPathTmplt() {
    if (!last) return;
    Seg* seg = last->next;
    last->next = nullptr;  // break the ring
    while (seg) {
        Seg* following = seg->next;
        DeleteSeg(seg);
        seg = following;
    }
    last = nullptr;
}

// The entry segment is counted before the test, so a ring of one, whose next is itself, gives 1.
template <typename T>
int TUserPathTmplt<T>::CountSegs() const {
    if (!last) return 0;
    int n = 0;
    const Seg* seg = last;
    do {
        ++n;
        seg = seg->next;
    } while (seg != last);
    return n;
}

// Takes ownership of seg and makes it the new ring entry. The ring stays closed after each append.
template <typename T>
void TUserPathTmplt<T>::AppendSeg(Seg* seg) {
    if (!last) {
        seg->next = seg->prev = seg;
    } else {
        seg->next = last->next;
        seg->prev = last;
        // The old first segment is reached through last->next, so this must come before that link
        // is overwritten.
        last->next->prev = seg;
        last->next = seg;
    }
    last = seg;
}

template <typename T>
void TUserPathTmplt<T>::Lineto(T x, T y, long tag) {
    auto* seg = new Seg;
    seg->kind = Seg::kLine;
    seg->tag = Tag16(tag);
    seg->x = x;
    seg->y = y;
    AppendSeg(seg);
}

template <typename T>
void TUserPathTmplt<T>::Curveto(T x1, T y1, T x2, T y2, T x3, T y3, long tag) {
    auto* seg = new Curve;
    seg->kind = Seg::kCurve;
    seg->tag = Tag16(tag);
    seg->x = x1;
    seg->y = y1;
    seg->x2 = x2;
    seg->y2 = y2;
    seg->x3 = x3;
    seg->y3 = y3;
    AppendSeg(seg);
}

// Moves the records instead of copying them. If this path ends at (10,5) and other runs (0,0),
// (10,0), (10,5), the lines appended go to (10,0) and then to (0,0).
template <typename T>
void TUserPathTmplt<T>::AppendInReverse(TUserPathTmplt& other) {
    // The comparison is exact; ends that differ only by rounding fail it.
    SSAssert(EndX() == other.EndX() && EndY() == other.EndY(), "paths must share their end");
    if (!other.last) return;
    // Walk other from its last segment back to its first; each reversed segment ends at its old start.
    Seg* seg = other.last;
    const Seg* stop = other.last->next;  // other's first segment
    other.last->next->prev = nullptr;
    other.last->next = nullptr;
    // From here on other no longer owns the records, so its destructor cannot free those moved to
    // this path.
    other.last = nullptr;
    for (;;) {
        // AppendSeg overwrites prev, so the way back is saved first.
        Seg* previous = seg->prev;
        const bool isFirst = seg == stop;
        // The previous segment has not been turned round yet, so its end is still the point where
        // this one starts.
        T startX = isFirst ? other.startX : previous->EndX();
        T startY = isFirst ? other.startY : previous->EndY();
        if (seg->IsCurve()) {
            auto* c = static_cast<Curve*>(seg);
            // A cubic run backwards has its two control points swapped.
            T c1x = c->x, c1y = c->y;
            c->x = c->x2;
            c->y = c->y2;
            c->x2 = c1x;
            c->y2 = c1y;
            c->x3 = startX;
            c->y3 = startY;
        } else {
            seg->x = startX;
            seg->y = startY;
        }
        AppendSeg(seg);
        if (isFirst) break;
        seg = previous;
    }
}

// The points array needs room for four entries, as a curve fills them all.
template <typename T>
int TUserPathTmplt<T>::GetFullSegment(LongRealPoint* points) const {
    SSAssert(last != nullptr, "path without segments");
    // In a ring of one, prev is the segment itself and would give its own end, so the start comes
    // from the path.
    const bool single = last->next == last;
    LongRealPoint start = single ? LongRealPoint{double(startX), double(startY)}
                                 : LongRealPoint{double(last->prev->EndX()), double(last->prev->EndY())};
    points[0] = start;
    if (!last->IsCurve()) {
        points[1] = {double(last->x), double(last->y)};
        return 2;
    }
    const auto* c = static_cast<const Curve*>(last);
    points[1] = {double(c->x), double(c->y)};
    points[2] = {double(c->x2), double(c->y2)};
    points[3] = {double(c->x3), double(c->y3)};
    return 4;
}

// A control polygon is never shorter than its curve, so the result is an upper bound up to
// rounding. A curve (0,0), (0,10), (10,10), (10,0) counts as 30. The gap between the ends of an
// open path is not added.
template <typename T>
double TUserPathTmplt<T>::EstimatePathLen() const {
    double length = 0;
    if (!last) return 0;
    LongRealPoint current{double(startX), double(startY)};
    const Seg* seg = last->next;
    for (;;) {
        if (seg->IsCurve()) {
            const auto* c = static_cast<const Curve*>(seg);
            LongRealPoint p1{double(c->x), double(c->y)}, p2{double(c->x2), double(c->y2)},
                p3{double(c->x3), double(c->y3)};
            length += PointDistance(current, p1) + PointDistance(p1, p2) + PointDistance(p2, p3);
            current = p3;
        } else {
            LongRealPoint p{double(seg->x), double(seg->y)};
            length += PointDistance(current, p);
            current = p;
        }
        if (seg == last) break;
        seg = seg->next;
    }
    return length;
}

// ---- objects

template <typename T>
TUserObjTmplt<T>::~TUserObjTmplt() {
    // A wrapper leaves its paths alone; their holder frees them.
    if (!ownsPaths) return;
    while (firstPath) {
        TUserPathTmplt<T>* path = firstPath;
        // The link is read before the path that holds it is deleted.
        firstPath = path->next;
        delete path;
    }
}

// ---- the planar map's reader

template <typename T>
int TUserObjTmpltPlnrGeomProcs<T>::Round(T v) {
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Shifting a shape by whole
    // units therefore shifts its rounded points equally. The result must fit in an int.
    return static_cast<int>(std::floor(double(v) + 0.5));
}

template <typename T>
TUserObjTmplt<T>* TUserObjTmpltPlnrGeomProcs<T>::Obj(PlnrObjectStrg* object) {
    VerifyPlnrObject(object);
    return static_cast<TUserObjTmplt<T>*>(object);
}

template <typename T>
int TUserObjTmpltPlnrGeomProcs<T>::GetObjFillType(PlnrObjectStrg* object) {
    return Obj(object)->fillRule;
}

template <typename T>
void TUserObjTmpltPlnrGeomProcs<T>::GetObjColors(PlnrObjectStrg* object, void*& inside, void*& outside) {
    TUserObjTmplt<T>* obj = Obj(object);
    inside = obj->insideColor;
    outside = obj->outsideColor;
}

// A null path asks for the first one, and a null result ends the list.
template <typename T>
PlnrPathStrg* TUserObjTmpltPlnrGeomProcs<T>::GetNextPath(PlnrObjectStrg* object, PlnrPathStrg* path) {
    if (!path) return Obj(object)->firstPath;
    return static_cast<TUserPathTmplt<T>*>(path)->next;
}

// Returns the ring's entry, which is the last segment drawn; GetNextCurve on it gives the first
// one drawn. An empty path gives null.
template <typename T>
PlnrCurveStrg* TUserObjTmpltPlnrGeomProcs<T>::GetFirstCurve(PlnrPathStrg* path) {
    return static_cast<TUserPathTmplt<T>*>(path)->last;
}

template <typename T>
PlnrCurveStrg* TUserObjTmpltPlnrGeomProcs<T>::GetPrevCurve(PlnrCurveStrg* curve) {
    return static_cast<TPathSegTmplt<T>*>(curve)->prev;
}

// The ring has no null end, so a walk has to stop when it comes back to the curve it began with.
template <typename T>
PlnrCurveStrg* TUserObjTmpltPlnrGeomProcs<T>::GetNextCurve(PlnrCurveStrg* curve) {
    return static_cast<TPathSegTmplt<T>*>(curve)->next;
}

template <typename T>
void TUserObjTmpltPlnrGeomProcs<T>::GetStartPoint(PlnrPathStrg* path, int& x, int& y) {
    auto* p = static_cast<TUserPathTmplt<T>*>(path);
    x = Round(p->startX);
    y = Round(p->startY);
}

// For the first segment prev is the last one, so the point reported is the path's end. It matches
// GetStartPoint only if the path returns to its start.
template <typename T>
void TUserObjTmpltPlnrGeomProcs<T>::GetCurveStart(PlnrCurveStrg* curve, int& x, int& y) {
    const TPathSegTmplt<T>* previous = static_cast<TPathSegTmplt<T>*>(curve)->prev;
    x = Round(previous->EndX());
    y = Round(previous->EndY());
}

// Returns 1 for a line and sets only x3 and y3, leaving the other four arguments untouched;
// returns 0 for a curve and sets all six.
template <typename T>
int TUserObjTmpltPlnrGeomProcs<T>::GetCurvePoints(PlnrCurveStrg* curve, int& x1, int& y1, int& x2, int& y2, int& x3,
                                                  int& y3) {
    auto* seg = static_cast<TPathSegTmplt<T>*>(curve);
    if (!seg->IsCurve()) {
        x3 = Round(seg->x);
        y3 = Round(seg->y);
        return 1;
    }
    auto* c = static_cast<TUserCurveTmplt<T>*>(seg);
    x1 = Round(c->x);
    y1 = Round(c->y);
    x2 = Round(c->x2);
    y2 = Round(c->y2);
    x3 = Round(c->x3);
    y3 = Round(c->y3);
    return 0;
}

template <typename T>
unsigned TUserObjTmpltPlnrGeomProcs<T>::GetObjZNum(PlnrObjectStrg* object) {
    return Obj(object)->zNum;
}

// ---- the builder

template <typename T>
TUserGeometryTmplt<T>::TUserGeometryTmplt(TPlnrGeometry* adapter, float degenerateLength, bool closeOpenPaths,
                                          bool markClosedEnds)
    : adapter_(adapter),
      degenerateLength_(degenerateLength),
      closeOpenPaths_(closeOpenPaths),
      markClosedEnds_(markClosedEnds) {
    SSAssert(dynamic_cast<TUserObjTmpltPlnrGeomProcs<T>*>(adapter) != nullptr, "reader of another kind");
}

template <typename T>
TUserGeometryTmplt<T>::~TUserGeometryTmplt() = default;

// Opens a fresh object and destroys one still held, so GetObj moves the finished object out before
// calling this.
template <typename T>
void TUserGeometryTmplt<T>::NewObject() {
    currObj_ = std::make_unique<Obj>();
    currObj_->fReader = adapter_;
    currObj_->zNum = NextZNum();
    currPath_.reset();
    pending_.reset();
    // The old value points into the previous object, and linking a new path to it would mix the
    // two.
    lastPath_ = nullptr;
    // A segment cannot carry on from a path of the previous object; it needs a Moveto first.
    hasLastEnd_ = false;
    state_ = kObjectOpen;
}

template <typename T>
void TUserGeometryTmplt<T>::Moveto(T x, T y) {
    // A path with segments is ended as if by an implicit end before the new one begins.
    if (state_ == kPathWithSegments) WrapUpCurrPath(false, 0);
    if (state_ == kNoObject) NewObject();
    // Repeated Movetos only shift the start of the waiting path, so no empty paths pile up.
    if (state_ == kPathStarted) {
        currPath_->startX = x;
        currPath_->startY = y;
    } else {
        currPath_ = std::make_unique<Path>(x, y);
    }
    // A dot remembered for the abandoned start would otherwise land on this path.
    pending_.reset();
    state_ = kPathStarted;
}

// Lets drawing go on after a finished path from the point where that path ended. Without such a
// point the state stays as it is and the caller's assertion fails.
template <typename T>
void TUserGeometryTmplt<T>::ImplicitMoveto() {
    if (state_ == kObjectOpen && hasLastEnd_) Moveto(lastEndX_, lastEndY_);
}

template <typename T>
void TUserGeometryTmplt<T>::Lineto(T x, T y, long tag) {
    ImplicitMoveto();
    SSAssert(state_ == kPathStarted || state_ == kPathWithSegments, "segment outside a path");
    if (x == currPath_->EndX() && y == currPath_->EndY()) {
        // A zero-length line right after the Moveto is remembered as a dot. With degenerateLength_
        // 0.5, a line from (5,5) to (5,5) is kept as one to (5.5,5). Other zero-length lines are
        // dropped.
        if (state_ == kPathStarted && degenerateLength_ > 0 && !pending_) {
            pending_ = std::make_unique<TPathSegTmplt<T>>();
            pending_->kind = TPathSegTmplt<T>::kLine;
            pending_->tag = Tag16(tag);
            pending_->x = x + degenerateLength_;
            pending_->y = y;
        }
        return;
    }
    currPath_->Lineto(x, y, tag);
    state_ = kPathWithSegments;
}

template <typename T>
void TUserGeometryTmplt<T>::Curveto(T x1, T y1, T x2, T y2, T x3, T y3, long tag) {
    ImplicitMoveto();
    SSAssert(state_ == kPathStarted || state_ == kPathWithSegments, "segment outside a path");
    // With both control points on the ends the cubic is a line, and Lineto also handles the case
    // where it has no length.
    if (x2 == x3 && y2 == y3 && x1 == currPath_->EndX() && y1 == currPath_->EndY()) {
        Lineto(x3, y3, tag);
        return;
    }
    currPath_->Curveto(x1, y1, x2, y2, x3, y3, tag);
    state_ = kPathWithSegments;
}

// Finishes the current path and passes it to the object; between paths it does nothing.
template <typename T>
void TUserGeometryTmplt<T>::WrapUpCurrPath(bool explicitEnd, long tag) {
    if (state_ == kNoObject || state_ == kObjectOpen) return;
    if (pending_) {
        // The dot is used only when nothing else was drawn; once real segments exist it is
        // discarded.
        if (state_ == kPathStarted) {
            currPath_->AppendSeg(pending_.release());
            state_ = kPathWithSegments;
        }
        pending_.reset();
    }
    // A start without segments leaves no path behind.
    if (state_ == kPathStarted) {
        currPath_.reset();
        state_ = kObjectOpen;
        return;
    }
    Path* path = currPath_.get();
    // Taken before any closing line is added, since both the atStart test and a later implicit
    // Moveto use the end as drawn.
    lastEndX_ = path->EndX();
    lastEndY_ = path->EndY();
    hasLastEnd_ = true;
    const bool atStart = lastEndX_ == path->startX && lastEndY_ == path->startY;
    if (!atStart && closeOpenPaths_) {
        // The added line gets tag 0 unless the end was explicit, which lets PlayPathToStream leave
        // it out on request.
        path->Lineto(path->startX, path->startY, explicitEnd ? tag : 0);
        path->closed = true;
    } else if (atStart && markClosedEnds_) {
        path->closed = true;
        // There is no record for the end itself, so its mark is kept on the first segment, whose
        // tag PlayPathToStream passes to EndPath.
        if (tag & kTagPathEnd) path->First()->tag = Tag16(path->First()->tag | kTagPathEnd);
    } else {
        path->closed = explicitEnd;
    }
    if (lastPath_) lastPath_->next = path;
    else currObj_->firstPath = path;
    // Ownership passes from currPath_ to the object's list, and the plain pointer stays behind for
    // linking the next path.
    lastPath_ = currPath_.release();
    state_ = kObjectOpen;
}

// Marks the path being built or, between paths, the one finished last; with neither it does
// nothing.
template <typename T>
void TUserGeometryTmplt<T>::EndFill() {
    if (currPath_) currPath_->endsFill = true;
    else if (lastPath_) lastPath_->endsFill = true;
}

// The path under construction is wrapped up first, so it is part of the result. Only a builder
// that never opened an object returns null; a second call in a row returns an object without
// paths.
template <typename T>
std::unique_ptr<TUserObjTmplt<T>> TUserGeometryTmplt<T>::GetObj(int fillRule, void* insideColor, void* outsideColor) {
    WrapUpCurrPath(false, 0);
    if (!currObj_) return nullptr;
    std::unique_ptr<Obj> object = std::move(currObj_);
    object->fillRule = fillRule;
    object->insideColor = insideColor;
    object->outsideColor = outsideColor;
    NewObject();
    return object;
}

// ---- replay

template <typename T>
void PlayPathToStream(const TUserPathTmplt<T>* path, TGeometryStream* stream, bool skipUntagged) {
    // Paths without segments send nothing, not even a BeginPath.
    if (!path || !path->last) return;
    stream->BeginPath(path->startX, path->startY);
    const TPathSegTmplt<T>* seg = path->First();
    for (;;) {
        if (!(skipUntagged && seg->tag == 0)) {
            if (seg->IsCurve()) {
                const auto* c = static_cast<const TUserCurveTmplt<T>*>(seg);
                stream->Curveto(c->x, c->y, c->x2, c->y2, c->x3, c->y3, c->tag);
            } else {
                stream->Lineto(seg->x, seg->y, seg->tag);
            }
        }
        if (seg == path->last) break;
        seg = seg->next;
    }
    // With skipUntagged an open path gets no EndPath; otherwise one is sent with 0 as its closed
    // argument.
    if (path->closed || !skipUntagged) stream->EndPath(path->closed ? 1 : 0, path->First()->tag);
}

template <typename T>
void PlayObjToStream(const TUserObjTmplt<T>* object, TGeometryStream* stream) {
    for (const TUserPathTmplt<T>* path = object->firstPath; path; path = path->next)
        PlayPathToStream(path, stream, false);
    // One EndFill covers all paths, so they form a single fill.
    stream->EndFill();
}

template <typename T>
void PlayPathInReverseToStream(const TUserPathTmplt<T>* path, TGeometryStream* stream) {
    // Open paths are left out. Beginning at the start point relies on the last segment ending
    // there.
    if (!path || !path->last || !path->closed) return;
    stream->BeginPath(path->startX, path->startY);
    const TPathSegTmplt<T>* seg = path->last;
    for (;;) {
        const bool isFirst = seg == path->First();
        // As in AppendInReverse, a segment played backwards ends where the one before it ended, or
        // at the path's start for the first.
        T startX = isFirst ? path->startX : seg->prev->EndX();
        T startY = isFirst ? path->startY : seg->prev->EndY();
        if (seg->IsCurve()) {
            const auto* c = static_cast<const TUserCurveTmplt<T>*>(seg);
            stream->Curveto(c->x2, c->y2, c->x, c->y, startX, startY, c->tag);
        } else {
            stream->Lineto(startX, startY, seg->tag);
        }
        if (isFirst) break;
        seg = seg->prev;
    }
}

// Each path is turned round, but the paths keep their order in the list.
template <typename T>
void PlayObjToStreamInReverse(const TUserObjTmplt<T>* object, TGeometryStream* stream) {
    for (const TUserPathTmplt<T>* path = object->firstPath; path; path = path->next)
        PlayPathInReverseToStream(path, stream);
    stream->EndFill();
}

// The template bodies exist only in this source file and the header declares these instantiations
// extern, so using another T needs its own set here to link.
template struct TPathSegTmplt<double>;
template struct TUserPathTmplt<double>;
template struct TUserObjTmplt<double>;
template class TUserObjTmpltPlnrGeomProcs<double>;
template class TUserGeometryTmplt<double>;
template void PlayPathToStream<double>(const TUserPathTmplt<double>*, TGeometryStream*, bool);
template void PlayObjToStream<double>(const TUserObjTmplt<double>*, TGeometryStream*);
template void PlayPathInReverseToStream<double>(const TUserPathTmplt<double>*, TGeometryStream*);
template void PlayObjToStreamInReverse<double>(const TUserObjTmplt<double>*, TGeometryStream*);

}  // namespace offsetpath
