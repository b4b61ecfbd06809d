#pragma once
// The bridge to the fitting library's brush outlines: flattening a cubic centre line finely
// enough for sweeping, and sweeping a nib along a polyline.

#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/curve.h"

namespace shapes {

class OutlineGenerator {
public:
    // Flattens a cubic curve in place, finer for thin strokes and small curves, never finer than
    // 0.05 (or 1/2000 of a very large curve). Other degrees are left alone.
    static void sampleCurve(Curve& curve, float tolerance, float width);

    // Replaces `out` by the outline of `nib` (a closed polygon centred on the origin) swept along
    // the polyline `centre`, scaled at each centre point by the matching entry of `scales`. Degree
    // 1 gives the outline polygon; any other degree gives it fitted with cubic segments that keep
    // the outline's corners. `out` may be `centre` itself. brs1_assertion passes through.
    static void sweepOutline(const Curve& centre, const Curve& nib, const std::vector<float>& scales, int degree,
                             float tolerance, Curve& out);
};

}  // namespace shapes
