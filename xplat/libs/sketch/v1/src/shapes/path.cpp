/*
 * Builds a figure's curves point by point, always extending the last one, and sums their winding
 * numbers; it also holds the limits of the drawing space.
 */
#include "xplat/libs/sketch/v1/src/shapes/path.h"

namespace shapes {

void Path::moveTo(const Point& p) {
    Curve curve;
    curve.degree = 1;
    curve.points.push_back(p);
    push_back(std::move(curve));
}

void Path::lineTo(const Point& p) {
    Curve& curve = back();
    curve.degree = 1;
    curve.points.push_back(p);
}

// The degree belongs to the whole curve: a moveTo and two curveTo calls leave 1 + 2 * 3 = 7
// points.
void Path::curveTo(const Point& c1, const Point& c2, const Point& p) {
    Curve& curve = back();
    curve.degree = 3;
    curve.points.push_back(c1);
    curve.points.push_back(c2);
    curve.points.push_back(p);
}

int Path::windingNumber(const Point& p) const {
    int winding = 0;
    for (const Curve& curve : *this) winding += curve.windingNumber(p);
    return winding;
}

const geom::Box<float>& kCoordinateLimits() {
    static const geom::Box<float> kLimits(-32768.0f, 32768.0f, -32768.0f, 32768.0f);
    return kLimits;
}

}  // namespace shapes
