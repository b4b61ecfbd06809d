#pragma once
// One poly-curve of a figure: a polyline (degree 1) or a chain of cubic Bezier segments
// (degree 3, 3k + 1 points, neighbours sharing their end point). A curve is closed implicitly:
// filling, winding and area join the last point to the first with a straight line.

#include <cstdint>
#include <vector>

#include "xplat/libs/sketch/v1/src/geom/vector.h"

namespace shapes {

struct Curve {
    using Point = geom::Vector<2, float>;

    std::int32_t degree = 1;
    std::vector<Point> points;

    // Winding number of the closed curve about p, counted on a ray towards increasing y: a point
    // on a left edge counts as inside, one on a right edge as outside.
    int windingNumber(const Point& p) const;

    // Replaces a polyline by fitted cubic segments (tolerance pt, corner threshold ct, smoothing
    // st, fn noise-filter passes). Other degrees are left alone. The fitting library's
    // brs1_assertion passes through and leaves the curve unchanged.
    void fitCubic(float pt, float ct, float st, int fn);

    // Replaces a cubic chain by a polyline through points on it (flatness tolerance ft, length
    // tolerance lt). Other degrees are left alone; brs1_assertion passes through as above.
    void sample(float ft, float lt);

    friend bool operator==(const Curve& a, const Curve& b) { return a.degree == b.degree && a.points == b.points; }
};

}  // namespace shapes
