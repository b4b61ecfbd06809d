#pragma once
// Geometric predicates in plain float arithmetic (not exact).

namespace geom {

class Predicates {
public:
    // Twice the signed area of triangle p, q, r: positive when they turn counter-clockwise in a
    // y-up frame, negative when clockwise, zero when collinear. Each argument is an (x, y) pair.
    float ccw(const float* p, const float* q, const float* r) const {
        return (p[0] - r[0]) * (q[1] - r[1]) - (p[1] - r[1]) * (q[0] - r[0]);
    }
};

}  // namespace geom
