// Tight and loose bounds of figures.

#include <cmath>
#include <cstddef>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace shapes {

namespace {

using Point = Curve::Point;

bool inside(const geom::Box<float>& box, const Point& p) {
    return box.x0 <= p[0] && p[0] <= box.x1 && box.y0 <= p[1] && p[1] <= box.y1;
}

// Widens `box` (on the axis `axis`) by the extremes of one cubic coordinate: the roots of its
// derivative A t² + B t + C, in double precision.
void addExtremes(const Point* c, int axis, geom::Box<float>& box) {
    const double c0 = c[0][axis], c1 = c[1][axis], c2 = c[2][axis], c3 = c[3][axis];
    const double a = 3 * (c3 + 3 * c1 - c0 - 3 * c2);
    const double b = 6 * (c2 + c0 - 2 * c1);
    const double k = 3 * (c1 - c0);
    const double disc = b * b - 4 * a * k;
    if (disc < 0) return;
    const double q = -0.5 * (b + (b >= 0 ? 1.0 : -1.0) * std::sqrt(disc));
    double roots[2];
    int count = 0;
    if (std::fabs(a) > 1e-10) roots[count++] = q / a;
    if (std::fabs(q) > 1e-10) {
        const double r = k / q;
        if (count == 0 || r != roots[0]) roots[count++] = r;
    }
    for (int i = 0; i < count; ++i) {
        const double t = roots[i];
        double v;
        if (t < 0.00001) {
            v = c0;
        } else if (t > 0.99999) {
            v = c3;
        } else {
            const double s = 1 - t;
            v = s * s * s * c0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * c3;
        }
        if (axis == 0) {
            box.x0 = std::fmin(box.x0, float(v));
            box.x1 = std::fmax(box.x1, float(v));
        } else {
            box.y0 = std::fmin(box.y0, float(v));
            box.y1 = std::fmax(box.y1, float(v));
        }
    }
}

// Points come through `map` so that the plain and the transformed forms share one walk.
template <class Map>
void addCurveTight(const Curve& curve, const Map& map, geom::Box<float>& box) {
    const auto& p = curve.points;
    const std::size_t n = p.size();
    if (curve.degree != 3) {
        for (const auto& q : p) box.add(map(q));
        return;
    }
    for (std::size_t i = 0; i < n; i += 3) box.add(map(p[i]));
    for (std::size_t j = 0; 3 * j + 3 < n; ++j) {
        const Point c[4] = {map(p[3 * j]), map(p[3 * j + 1]), map(p[3 * j + 2]), map(p[3 * j + 3])};
        if (inside(box, c[1]) && inside(box, c[2])) continue;
        addExtremes(c, 0, box);
        addExtremes(c, 1, box);
    }
}

void grow(geom::Box<float>& box, float hx, float hy) {
    box.x0 -= hx;
    box.x1 += hx;
    box.y0 -= hy;
    box.y1 += hy;
}

// For a stroke the half width is taken off a box that already holds something before the
// curves are added and put back on afterwards, so the earlier contents come out unchanged.
template <class Map, class AddCurve>
void addFigure(const Figure& figure, const Map& map, float hx, float hy, AddCurve addCurve, geom::Box<float>& box) {
    const bool stroke = !figure.paint().fill;
    if (stroke && !box.isEmpty()) grow(box, -hx, -hy);
    for (const Curve& curve : figure.path()) addCurve(curve, map, box);
    if (stroke && !box.isEmpty()) grow(box, hx, hy);
}

struct Identity {
    const Point& operator()(const Point& p) const { return p; }
};

}  // namespace

void TightBounds::add(const Figure& figure, geom::Box<float>& box) {
    const float h = figure.paint().width * 0.5f;
    addFigure(figure, Identity(), h, h, addCurveTight<Identity>, box);
}

void TightBounds::add(const geom::Affinity<float>& m, const Figure& figure, geom::Box<float>& box) {
    const float h = figure.paint().width * 0.5f;
    const float hx = h * std::sqrt(m.m00 * m.m00 + m.m01 * m.m01);
    const float hy = h * std::sqrt(m.m10 * m.m10 + m.m11 * m.m11);
    auto map = [&m](const Point& p) { return m.apply(p); };
    addFigure(figure, map, hx, hy, addCurveTight<decltype(map)>, box);
}

void LooseBounds::add(const Figure& figure, geom::Box<float>& box) {
    const float h = figure.paint().width * 0.5f;
    const bool stroke = !figure.paint().fill && h > 0;
    if (stroke && !box.isEmpty()) grow(box, -h, -h);
    for (const Curve& curve : figure.path())
        for (const auto& p : curve.points) box.add(p);
    if (stroke && !box.isEmpty()) grow(box, h, h);
}

}  // namespace shapes
