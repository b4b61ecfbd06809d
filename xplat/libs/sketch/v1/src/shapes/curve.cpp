#include "xplat/libs/sketch/v1/src/shapes/curve.h"

#include <cmath>
#include <utility>

#include "xplat/libs/brspt/src/brs1_xy_bezier.h"
#include "xplat/libs/sketch/v1/src/geom/bezier2f.h"
#include "xplat/libs/sketch/v1/src/shapes/convert.h"

namespace shapes {

namespace {

using Point = Curve::Point;

int lineContribution(const Point& a, const Point& b, const Point& p) {
    const float side = (a[0] - p[0]) * (b[1] - p[1]) - (a[1] - p[1]) * (b[0] - p[0]);
    if (a[0] <= p[0] && p[0] < b[0] && side < 0) return -1;
    if (b[0] <= p[0] && p[0] < a[0] && side > 0) return 1;
    return 0;
}

// Subdivision halves the control polygon each level, so any sane segment is straight long
// before this depth. The cap, like the finiteness test, only stops the recursion on segments that
// never become straight in float arithmetic (NaNs, infinities, coordinates near the float limit),
// which would otherwise exhaust the stack; such a segment counts as its chord.
constexpr int kMaxSplitDepth = 40;

bool isFinite(const Point* c) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(c[i][0]) || !std::isfinite(c[i][1])) return false;
    return true;
}

int cubicContribution(const Point* c, const Point& p, int depth) {
    if (!isFinite(c)) return lineContribution(c[0], c[3], p);
    float xmin, xmax;
    geom::Bezier2f::bound_x(c, xmin, xmax);
    if (p[0] < xmin || !(p[0] < xmax)) return 0;
    float ymin, ymax;
    geom::Bezier2f::bound_y(c, ymin, ymax);
    if (ymax <= p[1]) return 0;
    if (depth >= kMaxSplitDepth || geom::Bezier2f::is_linear(c, 0.001f)) return lineContribution(c[0], c[3], p);
    Point left[4], right[4];
    geom::Bezier2f::split(c, left, right);
    return cubicContribution(left, p, depth + 1) + cubicContribution(right, p, depth + 1);
}

}  // namespace

int Curve::windingNumber(const Point& p) const {
    const std::size_t n = points.size();
    if (degree < 0 || n < std::size_t(degree) + 1) return 0;
    int winding = 0;
    if (degree == 1) {
        for (std::size_t i = 0; i + 1 < n; ++i) winding += lineContribution(points[i], points[i + 1], p);
    } else if (degree == 3) {
        for (std::size_t j = 0; 3 * j + 3 < n; ++j) winding += cubicContribution(&points[3 * j], p, 0);
    }
    winding += lineContribution(points[n - 1], points[0], p);
    return winding;
}

void Curve::fitCubic(float pt, float ct, float st, int fn) {
    if (degree != 1) return;
    std::vector<brs1_lcd_xy_point> samples;
    impl::convert(points, samples);
    const brs1_xy_bezier fit(samples, 3, pt, ct, st, fn);
    std::vector<Point> fitted;
    impl::convert(fit.points(), fitted);
    points = std::move(fitted);
    degree = 3;
}

void Curve::sample(float ft, float lt) {
    if (degree != 3) return;
    std::vector<brs1_xy_point> controls;
    impl::convert(points, controls);
    const brs1_xy_bezier bezier(controls, 3);
    std::vector<brs1_lb_xy_point> samples;
    bezier.sample_points(ft, lt, samples);
    std::vector<Point> polyline;
    impl::convert(samples, polyline);
    points = std::move(polyline);
    degree = 1;
}

}  // namespace shapes
