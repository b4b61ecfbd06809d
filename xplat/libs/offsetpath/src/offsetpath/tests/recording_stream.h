#pragma once
// A geometry stream that keeps every call it receives, for checking what a stage sends on.

#include <cmath>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/curve_analysis.h"
#include "xplat/libs/offsetpath/src/offsetpath/recorded_stream.h"

namespace offsetpath::testing {

using offsetpath::StreamCall;

class RecordingStream : public TRecordedStream {
public:
    int count(StreamCall::Kind kind) const {
        int n = 0;
        for (const auto& c : calls) n += c.kind == kind;
        return n;
    }
    // Segments (lines and curves) as cubics, each from the current point.
    std::vector<BezCurve> segments() const {
        std::vector<BezCurve> out;
        LongRealPoint current;
        for (const auto& c : calls) {
            if (c.kind == StreamCall::kBeginPath) current = c.p[0];
            if (c.kind == StreamCall::kLine) {
                out.push_back(BezCurve::FromPoints(current, current, c.p[0], c.p[0]));
                current = c.p[0];
            }
            if (c.kind == StreamCall::kCurve) {
                out.push_back(BezCurve::FromPoints(current, c.p[0], c.p[1], c.p[2]));
                current = c.p[2];
            }
        }
        return out;
    }
};

inline LongRealPoint PointAt(const BezCurve& c, double t) { return {EvalBez(&c.x, t), EvalBez(&c.y, t)}; }

// Distance from p to the closest of n samples of c, refined by a local search.
inline double DistanceToCurve(const BezCurve& c, LongRealPoint p, int samples = 400) {
    double best = 1e300, bestT = 0;
    for (int i = 0; i <= samples; ++i) {
        double t = double(i) / samples;
        double d = PointDistance(PointAt(c, t), p);
        if (d < best) { best = d; bestT = t; }
    }
    double step = 1.0 / samples;
    for (int it = 0; it < 60; ++it) {
        for (double t : {bestT - step, bestT + step}) {
            if (t < 0 || t > 1) continue;
            double d = PointDistance(PointAt(c, t), p);
            if (d < best) { best = d; bestT = t; }
        }
        step /= 2;
    }
    return best;
}

}  // namespace offsetpath::testing
