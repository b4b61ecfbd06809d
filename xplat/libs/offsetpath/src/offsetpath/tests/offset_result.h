#pragma once
// Collects what an offset job delivers through its callbacks: closed outlines as polylines sampled along
// their segments, and the number of fills.

#include <cmath>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"

namespace offsetpath::testing {

struct Outline {
    std::vector<float> points;  // x, y pairs: the start, then samples along every segment
    int lines = 0;
    int curves = 0;

    // Shoelace area of the sampled outline; positive counter-clockwise (y up).
    double area() const {
        double a = 0;
        size_t n = points.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + 1) % n;
            a += double(points[2 * i]) * points[2 * j + 1] - double(points[2 * j]) * points[2 * i + 1];
        }
        return a / 2;
    }
};

struct OffsetResult {
    static int Segment(float a, float b, float c, float d, float e, float f, VNMPointType type, void* data) {
        auto* r = static_cast<OffsetResult*>(data);
        if (type == kPointMove) {
            r->outlines.push_back({});
            r->outlines.back().points = {a, b};
        } else if (type == kPointLine && !r->outlines.empty()) {
            r->outlines.back().points.insert(r->outlines.back().points.end(), {a, b});
            ++r->outlines.back().lines;
        } else if (type == kPointCurve && !r->outlines.empty()) {
            Outline& o = r->outlines.back();
            float x0 = o.points[o.points.size() - 2], y0 = o.points.back();
            for (int i = 1; i <= 16; ++i) {
                float t = i / 16.0f, s = 1 - t;
                o.points.push_back(s * s * s * x0 + 3 * s * s * t * a + 3 * s * t * t * c + t * t * t * e);
                o.points.push_back(s * s * s * y0 + 3 * s * s * t * b + 3 * s * t * t * d + t * t * t * f);
            }
            ++o.curves;
        } else if (type == kPointClose) {
            ++r->closes;
        }
        ++r->segments;
        return 0;
    }
    static int EndFill(void* data) {
        ++static_cast<OffsetResult*>(data)->fills;
        return 0;
    }

    double totalArea() const {
        double a = 0;
        for (const Outline& o : outlines) a += o.area();
        return a;
    }

    std::vector<Outline> outlines;
    int segments = 0;
    int closes = 0;
    int fills = 0;
};

}  // namespace offsetpath::testing
