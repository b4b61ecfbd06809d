#include <algorithm>
#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_lock.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"

namespace offsetpath {

namespace {

// The planar map's integer grid reaches this far from the origin.
constexpr float kGridHalfExtent = 4194303.0f;
constexpr double kMaxScale = 100000.0;

// Rounds a scale down to a round number (1, 1.1, ... 2, 2.2, ... 5, 5.5, ... 9 times a power of ten), so
// that offset space and drawing units convert cleanly.
double RoundScaleDown(float raw) {
    double logR = std::log10(double(raw));
    double e = std::floor(logR);
    double m = std::pow(10.0, logR - e);
    double rounded;
    if (m < 2) rounded = std::floor(m / 0.1) * 0.1;
    else if (m < 5) rounded = std::floor(m / 0.2) * 0.2;
    else if (m > 9) rounded = 9;
    else rounded = std::floor(2 * m) * 0.5;
    return std::min(rounded * std::pow(10.0, e), kMaxScale);
}

// The centre of the points' box along one axis (0 with no points).
float BoxCentre(unsigned pointCount, const float* points, int axis) {
    float lo = 0, hi = 0;
    for (unsigned i = 0; i < pointCount; ++i) {
        const float v = points[2 * i + axis];
        if (i == 0 || v < lo) lo = v;
        if (i == 0 || v > hi) hi = v;
    }
    return (lo + hi) / 2;
}

// The scale that fits the whole job, offset margin included, into the planar map's grid.
double OffsetSpaceScale(const OffsetParams& params, unsigned pointCount, const float* points) {
    const float d = std::fabs(params.offset1) > std::fabs(params.offset2) ? params.offset1 : params.offset2;
    const float cx = BoxCentre(pointCount, points, 0), cy = BoxCentre(pointCount, points, 1);
    float h = 0;
    for (unsigned i = 0; i < pointCount; ++i) {
        h = std::max(h, points[2 * i] - cx);
        h = std::max(h, points[2 * i + 1] - cy);
    }
    const double k = params.cap == kCapSquare ? 1.414 : 1.333;
    const float margin = static_cast<float>(2.0 * params.flatness + std::max(double(params.miterLimit), k) * std::fabs(d));
    const float raw = (kGridHalfExtent / (std::max(1.0f, h) + margin)) * 0.99f;
    return RoundScaleDown(raw);
}

// The planar map cleans the raw offset by sweeping flattened copies of its curves, refining them where
// neighbours come close. On a grid that fits a small job into millions of units, its own half-unit
// tolerance refines every near meeting far below anything the offset keeps. A sixteenth of the offset's
// tolerance still places every crossing well within it; the pieces handed back stay the exact cubics.
constexpr double kCrossingShareOfTolerance = 1.0 / 16;

// The flattening argument of the offset job's planarizer: a tolerance of (argument - 1) grid units, or the
// planar map's own finest one (-1) where the offset's tolerance is that fine already.
int PlanarMapFlattening(const OffsetParams& params, double scale) {
    const double ratio = params.scale > 0 ? scale / params.scale : 1.0;
    const double flatness = std::max(2.0, double(params.flatness) * ratio);
    const double units = flatness * kCrossingShareOfTolerance;
    return units >= 1 ? int(std::min(units, 1.0e6)) + 1 : -1;
}

}  // namespace

std::unique_ptr<TOffsetObject> TOffsetObject::MakeOffsetObj(PlnrAllocProc allocate, PlnrReleaseProc release,
                                                            void* clientData, unsigned long allocatorArgument,
                                                            OffsetParams& params, unsigned pointCount,
                                                            const float* points,
                                                            OffsetSegmentCallback segmentCallback,
                                                            OffsetEndCompoundPathCallback endCompoundPathCallback,
                                                            void* callbackData) {
    GeometryLockGuard guard(GeometryLock());
    const double scale = OffsetSpaceScale(params, pointCount, points);
    const float cx = BoxCentre(pointCount, points, 0), cy = BoxCentre(pointCount, points, 1);
    PlnrOptionalParams options;
    PlnrOptionalParams::InitOff(options);
    std::unique_ptr<TPlnrGeometry> adapter;
    if (params.style != kOffsetOpenPath) {
        adapter = std::make_unique<TDblGeomProcs>();
        options.geometry = adapter.get();
    }
    int flattening = PlanarMapFlattening(params, scale);
    TPlanarizer* planarizer = MakePlanarizer(nullptr, 0, allocate, release, clientData, allocatorArgument, 2048,
                                             &flattening, &options);
    if (!planarizer) {
        params.status = 1;
        return nullptr;
    }
    params.status = 0;
    params.Scale(scale);

    try {
        // The offset object owns the adapter from here on, also when building it fails.
        return std::make_unique<TOffsetObjIntrnl>(planarizer, params, cx, cy, scale, segmentCallback,
                                                  endCompoundPathCallback, callbackData, adapter.release());
    } catch (...) {
        planarizer->DeleteMe();
        params.status = 1;
        return nullptr;
    }
}

}  // namespace offsetpath
