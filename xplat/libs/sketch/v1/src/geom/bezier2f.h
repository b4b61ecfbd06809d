#pragma once
// Functions on one cubic Bezier segment given as four control points p0..p3.

#include "xplat/libs/sketch/v1/src/geom/vector.h"

namespace geom {

class Bezier2f {
public:
    using Point = Vector<2, float>;

    // The x (or y) range of the control polygon, which contains the curve.
    static void bound_x(const Point* p, float& min, float& max);
    static void bound_y(const Point* p, float& min, float& max);

    // The tolerance is compared with unnormalised cross products (distance of an inner control
    // point from the chord times the chord's length), not with a distance.
    static bool is_linear(const Point* p, float tolerance);

    // de Casteljau subdivision at t = 0.5.
    static void split(const Point* p, Point* left, Point* right);
};

}  // namespace geom
