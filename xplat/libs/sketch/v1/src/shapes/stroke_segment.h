#pragma once
// One preview piece of a stroke being drawn: a centre-line segment and the outline swept along it.

#include <cstdint>
#include <vector>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/shapes/curve.h"

namespace shapes {

struct StrokeSegment {
    // One point (the first piece), a line [previous point, point] or a cubic [p0, c1, c2, p3].
    Curve segment;
    // The segment as a polyline.
    Curve centre;
    std::int32_t index = 0;
    // Arc length of each centre point from the piece's start; the first is 0.
    std::vector<float> distances;
    float startScale = 0;
    float endScale = 0;
    // Arc length of the piece's ends from the stroke's start.
    float startDistance = 0;
    float endDistance = 0;
    Curve outline;
    geom::Box<float> bounds;
};

}  // namespace shapes
