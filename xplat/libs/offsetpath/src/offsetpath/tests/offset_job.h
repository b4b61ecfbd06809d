#pragma once
// An offset job for tests: an offset object over a box of input space, an entry stream fed in input
// coordinates, and the outlines that come back through the result callbacks, curves sampled.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/api/offset_callbacks.h"
#include "xplat/libs/offsetpath/src/offsetpath/curve_analysis.h"
#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"

namespace offsetpath::testing {

struct JobOutline {
    std::vector<LongRealPoint> points;  // the contour, curves sampled
    bool closed = false;

    double Area() const {
        double area = 0;
        for (size_t i = 0; i + 1 < points.size(); ++i) area += CrossProd(points[i], points[i + 1]) / 2;
        if (!points.empty()) area += CrossProd(points.back(), points.front()) / 2;
        return area;
    }
    double MinX() const { return Extreme([](LongRealPoint p) { return p.x; }, false); }
    double MaxX() const { return Extreme([](LongRealPoint p) { return p.x; }, true); }
    double MinY() const { return Extreme([](LongRealPoint p) { return p.y; }, false); }
    double MaxY() const { return Extreme([](LongRealPoint p) { return p.y; }, true); }

    template <typename F>
    double Extreme(F f, bool max) const {
        double v = max ? -1e300 : 1e300;
        for (LongRealPoint p : points) v = max ? std::max(v, f(p)) : std::min(v, f(p));
        return v;
    }
};

struct JobResult {
    std::vector<JobOutline> outlines;
    int fills = 0;

    double MinX() const { return Extreme(&JobOutline::MinX, false); }
    double MaxX() const { return Extreme(&JobOutline::MaxX, true); }
    double MinY() const { return Extreme(&JobOutline::MinY, false); }
    double MaxY() const { return Extreme(&JobOutline::MaxY, true); }
    double Extreme(double (JobOutline::*f)() const, bool max) const {
        double v = max ? -1e300 : 1e300;
        for (const JobOutline& o : outlines) v = max ? std::max(v, (o.*f)()) : std::min(v, (o.*f)());
        return v;
    }
};

inline int RecordSegment(float a, float b, float c, float d, float e, float f, VNMPointType type, void* data) {
    auto* result = static_cast<JobResult*>(data);
    if (type == kPointMove) {
        result->outlines.push_back({{{a, b}}, false});
    } else if (type == kPointLine && !result->outlines.empty()) {
        result->outlines.back().points.push_back({a, b});
    } else if (type == kPointCurve && !result->outlines.empty()) {
        std::vector<LongRealPoint>& points = result->outlines.back().points;
        BezCurve curve = BezCurve::FromPoints(points.back(), {a, b}, {c, d}, {e, f});
        for (int i = 1; i <= 16; ++i) {
            double t = i / 16.0;
            points.push_back({EvalBez(&curve.x, t), EvalBez(&curve.y, t)});
        }
    } else if (type == kPointClose && !result->outlines.empty()) {
        result->outlines.back().closed = true;
    }
    return 0;
}

inline int RecordFill(void* data) {
    ++static_cast<JobResult*>(data)->fills;
    return 0;
}

// Parameters of a stroke or open-path job, without planar-map clean-up of the area offset unless asked.
inline OffsetParams JobParams(TGMOffsetPathStyle style, float offset1, float offset2, VNMLineCapType cap,
                              unsigned skipCleanup = 1) {
    OffsetParams params(style, offset1, offset2, cap, kJoinRound, 4, static_cast<VNMOffsetWNRule>(2), 0, 0, 0,
                        0.01f, nullptr, skipCleanup, 1.0, false, 0.1f, false);
    return params;
}

// An open-path offset with butt caps and clean-up, at a flatness fine enough for the tests' tolerances.
inline OffsetParams OpenPathParams(float offset) {
    OffsetParams params = JobParams(kOffsetOpenPath, offset, 0, kCapButt, 0);
    params.flatness = 0.05f;
    return params;
}

class OffsetJob {
public:
    // The job covers the box (x0, y0) to (x1, y1) of input space.
    OffsetJob(OffsetParams& params, float x0, float y0, float x1, float y1) {
        const float box[4] = {x0, y0, x1, y1};
        object = TOffsetObject::MakeOffsetObj(offsetAlloc, offsetFree, nullptr, 0, params, 2, box, RecordSegment,
                                              RecordFill, &result);
    }

    double X(double x) const { return (x - object->XOffset()) * object->Scale(); }
    double Y(double y) const { return (y - object->YOffset()) * object->Scale(); }

    // Sends polylines (in input space) to the stream, each ended when closed, then one EndFill.
    void Run(TGeometryStream* stream, const std::vector<std::vector<LongRealPoint>>& paths,
             const std::vector<bool>& closed) {
        for (size_t i = 0; i < paths.size(); ++i) {
            stream->BeginPath(X(paths[i][0].x), Y(paths[i][0].y));
            for (size_t k = 1; k < paths[i].size(); ++k) stream->Lineto(X(paths[i][k].x), Y(paths[i][k].y), 16);
            if (closed[i]) stream->EndPath(1, 16);
        }
        stream->EndFill();
    }

    std::unique_ptr<TOffsetObject> object;
    JobResult result;
};

}  // namespace offsetpath::testing
