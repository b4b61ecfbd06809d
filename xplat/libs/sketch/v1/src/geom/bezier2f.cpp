/*
 * Bounds, flatness test and halving for a cubic given by four control points. Everything works on
 * the control points alone, so no curve point is evaluated except the midpoint that split
 * produces.
 */
#include "xplat/libs/sketch/v1/src/geom/bezier2f.h"

#include <algorithm>
#include <cmath>

namespace geom {

namespace {

void bound(const Bezier2f::Point* p, int axis, float& min, float& max) {
    min = std::min(std::min(p[0][axis], p[1][axis]), std::min(p[2][axis], p[3][axis]));
    max = std::max(std::max(p[0][axis], p[1][axis]), std::max(p[2][axis], p[3][axis]));
}

float cross(const Bezier2f::Point& u, const Bezier2f::Point& v) { return u[0] * v[1] - u[1] * v[0]; }

Bezier2f::Point mean(const Bezier2f::Point& a, const Bezier2f::Point& b) { return (a + b) * 0.5f; }

}  // namespace

void Bezier2f::bound_x(const Point* p, float& min, float& max) { bound(p, 0, min, max); }

void Bezier2f::bound_y(const Point* p, float& min, float& max) { bound(p, 1, min, max); }

bool Bezier2f::is_linear(const Point* p, float tolerance) {
    // Negated so that a NaN cross product returns false. When p0 equals p3 the chord is zero and
    // both products vanish, so a closed loop counts as linear even at tolerance 0.
    if (!(std::fabs(cross(p[1] - p[0], p[3] - p[0])) <= tolerance)) return false;
    return std::fabs(cross(p[3] - p[0], p[2] - p[3])) <= tolerance;
}

void Bezier2f::split(const Point* p, Point* left, Point* right) {
    // For x values 0, 3, 6, 9 the means are 1.5, 4.5, 7.5, then 3, 6, then 4.5.
    const Point h01 = mean(p[0], p[1]);
    const Point h12 = mean(p[1], p[2]);
    const Point h23 = mean(p[2], p[3]);
    const Point g0 = mean(h01, h12);
    const Point g1 = mean(h12, h23);
    const Point mid = mean(g0, g1);
    const Point p0 = p[0], p3 = p[3];  // p may alias left or right
    left[0] = p0;
    left[1] = h01;
    left[2] = g0;
    left[3] = mid;
    right[0] = mid;
    right[1] = g1;
    right[2] = h23;
    right[3] = p3;
}

}  // namespace geom
