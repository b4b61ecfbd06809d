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

}  // namespace

std::unique_ptr<TOffsetObject> TOffsetObject::MakeOffsetObj(PlnrAllocProc allocate, PlnrReleaseProc release,
                                                            void* clientData, unsigned long allocatorArgument,
                                                            OffsetParams& params, unsigned pointCount,
                                                            const float* points,
                                                            OffsetSegmentCallback segmentCallback,
                                                            OffsetEndCompoundPathCallback endCompoundPathCallback,
                                                            void* callbackData) {
    GeometryLockGuard guard(GeometryLock());
    PlnrOptionalParams options;
    PlnrOptionalParams::InitOff(options);
    std::unique_ptr<TPlnrGeometry> adapter;
    if (params.style != kOffsetOpenPath) {
        adapter = std::make_unique<TDblGeomProcs>();
        options.geometry = adapter.get();
    }
    TPlanarizer* planarizer = MakePlanarizer(nullptr, 0, allocate, release, clientData, allocatorArgument, 2048,
                                             nullptr, &options);
    if (!planarizer) {
        params.status = 1;
        return nullptr;
    }
    params.status = 0;
    const float d = std::fabs(params.offset1) > std::fabs(params.offset2) ? params.offset1 : params.offset2;

    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (unsigned i = 0; i < pointCount; ++i) {
        float x = points[2 * i], y = points[2 * i + 1];
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || y > maxY) maxY = y;
    }
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const float h = std::max(maxX - cx, maxY - cy);
    const double k = params.cap == kCapSquare ? 1.414 : 1.333;
    const float margin = static_cast<float>(2.0 * params.flatness + std::max(double(params.miterLimit), k) * std::fabs(d));
    const float raw = (kGridHalfExtent / (std::max(1.0f, h) + margin)) * 0.99f;
    const double scale = RoundScaleDown(raw);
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
