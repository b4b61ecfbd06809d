#pragma once
// The ordered curves of one figure, with the usual list access.

#include <vector>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/shapes/curve.h"

namespace shapes {

class Path : public std::vector<Curve> {
public:
    using Point = Curve::Point;

    // Starts a new polyline holding only p.
    void moveTo(const Point& p);
    // lineTo and curveTo extend the last curve, so a moveTo must come first; a curve keeps to one
    // kind of segment.
    void lineTo(const Point& p);
    void curveTo(const Point& c1, const Point& c2, const Point& p);
    // The sum over the curves: curves of the same orientation add up.
    int windingNumber(const Point& p) const;
};

// The drawing space, ±32768 on both axes: every stroke stays inside it.
const geom::Box<float>& kCoordinateLimits();

}  // namespace shapes
