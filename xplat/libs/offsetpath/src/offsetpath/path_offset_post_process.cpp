/*
 * Buffers one outline at a time and sends it to next_ once it is complete. Each drawing call goes
 * to two stores: segments_, whose anchors are edited and sent on, and geometry_, from which the
 * planar map gets the same path. The next BeginPath or EndFill flushes the buffered path, and
 * RemoveLoops runs there only if a reversed segment was seen. Having no stores is the idle state,
 * in which the drawing calls do nothing.
 */
#include "xplat/libs/offsetpath/src/offsetpath/path_offset_post_process.h"

#include "xplat/libs/offsetpath/src/offsetpath/loop_removal.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_to_segments.h"
#include "xplat/libs/offsetpath/src/offsetpath/stream_to_user_geom.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"

namespace offsetpath {

TPathOffsetPostProcess::TPathOffsetPostProcess(TOffsetObjIntrnl* offsetObject, TGeometryStream* next)
    : offsetObject_(offsetObject), next_(next) {}

TPathOffsetPostProcess::~TPathOffsetPostProcess() = default;

void TPathOffsetPostProcess::ReturnStrg() {
    segments_.reset();
    geometry_.reset();
}

void TPathOffsetPostProcess::SetUpForNewPath() {
    if (offsetObject_->Params().status != 0) return;
    // The previous path has to go out first, because its stores are replaced below.
    FlushCurrentPath();
    try {
        // Keeps the reversed flags and the closing anchor.
        segments_ = std::make_unique<TOffsetToSegments>(true, false);
        geometry_ = std::make_unique<TStrmToUserGeom>(offsetObject_->Planarizer());
    } catch (...) {
        ReturnStrg();
        throw;
    }
    closed_ = false;
    reversedSeen_ = false;
}

void TPathOffsetPostProcess::EndFill() {
    // After a failure the stores are gone and later paths are ignored.
    if (!segments_) return;
    geometry_->EndFill();
    segments_->EndFill();
    FlushCurrentPath();
}

void TPathOffsetPostProcess::BeginPath(double x, double y) {
    SetUpForNewPath();
    if (!segments_) return;
    geometry_->BeginPath(x, y);
    // Both stores hold the same, rounded, coordinates.
    segments_->BeginPath(TStrmToUserGeom::Round(x), TStrmToUserGeom::Round(y));
    segmentCount_ = 0;
}

void TPathOffsetPostProcess::Lineto(double x, double y, long tag) {
    if (!segments_) return;
    ++segmentCount_;
    geometry_->Lineto(x, y, segmentCount_);
    // The segment number sits above the four low tag bits: segment 3 with tag 2 gives 48 + 2 = 50.
    // Segment n ends at anchor n, and geometry_ gets the bare number, so both stores number the
    // segments alike.
    segments_->Lineto(TStrmToUserGeom::Round(x), TStrmToUserGeom::Round(y), (tag & 15) | (long(segmentCount_) << 4));
    if (tag & kTagReversedSide) reversedSeen_ = true;
}

void TPathOffsetPostProcess::Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) {
    if (!segments_) return;
    ++segmentCount_;
    geometry_->Curveto(x1, y1, x2, y2, x3, y3, segmentCount_);
    auto r = [](double v) { return double(TStrmToUserGeom::Round(v)); };
    segments_->Curveto(r(x1), r(y1), r(x2), r(y2), r(x3), r(y3), (tag & 15) | (long(segmentCount_) << 4));
    if (tag & kTagReversedSide) reversedSeen_ = true;
}

void TPathOffsetPostProcess::EndPath(int closed, long tag) {
    if (!segments_) return;
    ++segmentCount_;
    segments_->EndPath(closed, (tag & 15) | (long(segmentCount_) << 4));
    geometry_->EndPath(closed, 0);
    closed_ = closed != 0;
}

int TPathOffsetPostProcess::RemoveLoops() {
    TPlanarizer* planarizer = offsetObject_->Planarizer();
    PlnrObjectStrg* object = geometry_->Geometry()->GetObj(1, kOffsetColorFilled, kOffsetColorClear);
    int count = segments_->Len();
    if (!object) return count;
    TPlnrMap* map = offsetObject_->AllocPM();
    try {
        planarizer->EnterObj(map, object, offsetObject_->ColorMethods());
        std::vector<CrossingVisit> visits;
        // Without crossings the count stays at the full length and the anchors are left as they
        // are.
        if (FindSelfCrossings(map, offsetObject_->ColorMethods(), visits)) {
            count = RmvLoops(segments_.get(), visits, closed_, offsetObject_->Params().flatness);
        }
    } catch (...) {
        // The map has to be released on failure too; the stores are dropped by FlushCurrentPath.
        map->Delete();
        throw;
    }
    map->Delete();
    return count;
}

void TPathOffsetPostProcess::FlushCurrentPath() {
    if (!segments_) return;
    OffsetParams& params = offsetObject_->Params();
    try {
        if (segments_->Len() != 0 && params.status == 0) {
            int count = segments_->Len();
            // Loop removal can shorten the path, so the count it returns, not Len(), limits what
            // is sent.
            if (reversedSeen_ && params.skipCleanup == 0) count = RemoveLoops();
            // Read after RemoveLoops, so that an error raised while mapping keeps the path from
            // being sent.
            int error = PlnrGetErrorStatus(offsetObject_->Planarizer());
            if (error == 0) {
                segments_->FeedSegsToStrm(next_, count, false);
            } else {
                // A non-zero status also makes SetUpForNewPath refuse later paths.
                params.status = error == TPlanarizer::kOutOfMemory ? 1 : error == TPlanarizer::kInternalError ? 2 : 3;
            }
        }
    } catch (...) {
        ReturnStrg();
        throw;
    }
    // With the stores gone, a second flush of the same path returns at once.
    ReturnStrg();
}

}  // namespace offsetpath
