/*
 * Builds a path as a list of elements and answers questions about its shape. Lines, curves and
 * moves go through append, which transforms their points before storing them and keeps the current
 * point and the subpath start up to date; rectangles, ellipses, rounded rectangles and arcs are
 * broken down into those same calls. A path that is not empty therefore begins with a move, and
 * the queries rely on that when they walk the elements. Bounds are worked out here from the Bezier
 * formulas, while the inside test is handed to QPainterPath.
 */
#include "platform/graphics/path.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace cg {

namespace {

constexpr Float kPi = 3.14159265358979323846;
// The distance of a cubic's control points from the ends for a quarter circle of radius 1.
constexpr Float kKappa = 0.5522847498307936;

void grow(Float& lo, Float& hi, Float v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

// Extremes of one coordinate of a cubic Bezier curve p0..p3 over t in (0, 1).
void cubicExtremes(Float p0, Float p1, Float p2, Float p3, Float& lo, Float& hi) {
    // Derivative / 3: a t^2 + b t + c.
    Float a = -p0 + 3 * p1 - 3 * p2 + p3;
    // With p0..p3 = 0, 10, 10, 0, a is 0, b is -20 and c is 10, so the linear branch below finds t
    // = 0.5 and a peak of 7.5.
    Float b = 2 * (p0 - 2 * p1 + p2);
    Float c = p1 - p0;
    auto at = [&](Float t) {
        Float u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    };
    auto consider = [&](Float t) {
        // Roots outside the open interval lie on the curve's extension, not on the drawn piece;
        // the ends themselves are added by the caller.
        if (t > 0 && t < 1) grow(lo, hi, at(t));
    };
    // Without a squared term the derivative is a line with at most one root, and the quadratic
    // formula would divide by almost zero.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) consider(-c / b);
        return;
    }
    Float disc = b * b - 4 * a * c;
    // No real root means this coordinate runs one way from end to end, so the end points already
    // bound it.
    if (disc < 0) return;
    Float root = std::sqrt(disc);
    consider((-b + root) / (2 * a));
    consider((-b - root) / (2 * a));
}

// The quadratic counterpart of cubicExtremes: the derivative is linear, so there is at most one
// turning point. For 0, 10, 0 the denominator is -20, t is 0.5 and the value reached is 5, half
// the control point's height.
void quadExtremes(Float p0, Float p1, Float p2, Float& lo, Float& hi) {
    Float denom = p0 - 2 * p1 + p2;
    if (std::fabs(denom) < 1e-12) return;
    Float t = (p0 - p1) / denom;
    if (t > 0 && t < 1) {
        Float u = 1 - t;
        grow(lo, hi, u * u * p0 + 2 * u * t * p1 + t * t * p2);
    }
}

}  // namespace

int PathElement::pointCount() const {
    switch (type) {
        case PathElementType::MoveToPoint:
        case PathElementType::AddLineToPoint: return 1;
        case PathElementType::AddQuadCurveToPoint: return 2;
        case PathElementType::AddCurveToPoint: return 3;
        case PathElementType::CloseSubpath: return 0;
    }
    // Reached only by a value outside the enumeration; zero keeps loops over the points from
    // reading any.
    return 0;
}

void Path::append(PathElementType type, std::initializer_list<Point> points, const AffineTransform* t) {
    PathElement e{type, {}};
    int i = 0;
    for (Point p : points) e.points[i++] = t ? apply(*t, p) : p;
    if (type != PathElementType::MoveToPoint && type != PathElementType::CloseSubpath && !hasCurrentPoint_) {
        // Drawing with no current point starts a subpath where the drawing starts, as the platform does
        // after warning about it.
        elements_.push_back({PathElementType::MoveToPoint, {e.points[0]}});
        // Recorded here because the element being appended is not a move, so the update further
        // down skips it; a later close then returns to this point. For a curve it is the first
        // control point.
        subpathStart_ = e.points[0];
    }
    elements_.push_back(e);
    if (type == PathElementType::MoveToPoint) subpathStart_ = e.points[0];
    // The last point given is the end of the element, whatever number of control points comes
    // before it.
    current_ = type == PathElementType::CloseSubpath ? subpathStart_ : e.points[i - 1];
    hasCurrentPoint_ = true;
}

void Path::moveToPoint(Point p, const AffineTransform* t) { append(PathElementType::MoveToPoint, {p}, t); }

void Path::addLineToPoint(Point p, const AffineTransform* t) { append(PathElementType::AddLineToPoint, {p}, t); }

void Path::addQuadCurveToPoint(Point control, Point end, const AffineTransform* t) {
    append(PathElementType::AddQuadCurveToPoint, {control, end}, t);
}

void Path::addCurveToPoint(Point c1, Point c2, Point end, const AffineTransform* t) {
    append(PathElementType::AddCurveToPoint, {c1, c2, end}, t);
}

void Path::closeSubpath() {
    // Without a current point there is no subpath to close, and a close as first element would
    // break the rule that paths begin with a move.
    if (!hasCurrentPoint_) return;
    // Closing twice in a row stores a single close, so repeated calls do not make otherwise equal
    // paths differ.
    if (!elements_.empty() && elements_.back().type == PathElementType::CloseSubpath) return;
    elements_.push_back({PathElementType::CloseSubpath, {}});
    // The current point stays valid after a close, so a line added next continues from the
    // subpath's start without a new move element.
    current_ = subpathStart_;
}

void Path::addRect(const Rect& rect, const AffineTransform* t) {
    if (rect.isNull()) return;
    // Standardizing first makes the corner order the same for rectangles given with negative width
    // or height.
    Rect r = rect.standardized();
    moveToPoint({r.minX(), r.minY()}, t);
    addLineToPoint({r.maxX(), r.minY()}, t);
    addLineToPoint({r.maxX(), r.maxY()}, t);
    addLineToPoint({r.minX(), r.maxY()}, t);
    closeSubpath();
}

void Path::addEllipseInRect(const Rect& rect, const AffineTransform* t) {
    if (rect.isNull()) return;
    Rect r = rect.standardized();
    Float cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    // The quarter-circle constant is scaled separately by each radius: a 4 by 2 rectangle has
    // radii 2 and 1, giving offsets of about 1.10 and 0.55.
    Float kx = rx * kKappa, ky = ry * kKappa;
    moveToPoint({cx + rx, cy}, t);
    addCurveToPoint({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry}, t);
    addCurveToPoint({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy}, t);
    addCurveToPoint({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry}, t);
    addCurveToPoint({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy}, t);
    closeSubpath();
}

// Approximates the arc with equal cubics of at most a quarter turn each. The caller must already
// have brought the current point to the arc's start, since only curves are added here. A negative
// sweep makes step and k negative, which turns the control points the other way without a separate
// case.
void Path::addArcSegments(Point c, Float radius, Float start, Float sweep, const AffineTransform* t) {
    // The small subtraction absorbs rounding, so a sweep a hair over a quarter turn still takes
    // one curve; a sweep of 3 radians gives ceil(1.91) = 2.
    int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
    Float step = sweep / segments;
    // Distance from each end to its control point along the tangent; for a quarter turn and radius
    // 1 it comes to about 0.5523, the same as kKappa.
    Float k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    Float angle = start;
    for (int i = 0; i < segments; ++i) {
        Float a0 = angle, a1 = angle + step;
        Point p0{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
        Point p3{c.x + radius * std::cos(a1), c.y + radius * std::sin(a1)};
        Point c1{p0.x - k * std::sin(a0), p0.y + k * std::cos(a0)};
        Point c2{p3.x + k * std::sin(a1), p3.y - k * std::cos(a1)};
        addCurveToPoint(c1, c2, p3, t);
        angle = a1;
    }
}

void Path::addArc(Point center, Float radius, Float startAngle, Float endAngle, bool clockwise,
                  const AffineTransform* t) {
    Point start{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
    if (hasCurrentPoint_) {
        addLineToPoint(start, t);
    } else {
        moveToPoint(start, t);
    }
    Float sweep = endAngle - startAngle;
    if (!clockwise) {
        // Brings a backward difference round to a forward one: from 0 to -π/2 gives a sweep of
        // 3π/2. The next line limits larger differences to one full turn.
        if (sweep < 0) sweep = std::fmod(sweep, 2 * kPi) + 2 * kPi;
        if (sweep > 2 * kPi) sweep = 2 * kPi;
    } else {
        if (sweep > 0) sweep = std::fmod(sweep, 2 * kPi) - 2 * kPi;
        if (sweep < -2 * kPi) sweep = -2 * kPi;
    }
    // The line or move to the start has already been added, so an arc with no extent still leaves
    // the current point there.
    if (sweep == 0 || radius == 0) return;
    addArcSegments(center, radius, startAngle, sweep, t);
}

void Path::addArcToPoint(Point p1, Point p2, Float radius, const AffineTransform* t) {
    // The current point is stored transformed; work in untransformed space with its preimage.
    Point p0 = current_;
    if (t && hasCurrentPoint_) p0 = apply(invert(*t), current_);
    if (!hasCurrentPoint_) {
        moveToPoint(p1, t);
        return;
    }
    // Both vectors point away from p1, so the angle between them is the corner's inner angle.
    Float d0x = p0.x - p1.x, d0y = p0.y - p1.y, d2x = p2.x - p1.x, d2y = p2.y - p1.y;
    Float l0 = std::hypot(d0x, d0y), l2 = std::hypot(d2x, d2y);
    Float cross = d0x * d2y - d0y * d2x;
    // The cross product divided by both lengths is the sine of the angle, so the test for lines in
    // one direction does not depend on the path's scale.
    if (l0 == 0 || l2 == 0 || radius == 0 || std::fabs(cross) < 1e-12 * l0 * l2) {
        addLineToPoint(p1, t);
        return;
    }
    Float cosTheta = (d0x * d2x + d0y * d2y) / (l0 * l2);
    // Rounding can push the cosine just past 1 in size, where acos would return NaN.
    Float theta = std::acos(std::clamp(cosTheta, -1.0, 1.0));  // angle at p1 between the two lines
    // From (0,0) round the corner (10,0) towards (10,10) with radius 2, the angle is π/2 and this
    // distance is 2: the tangent points are (8,0) and (10,2), and the centre is (8,2).
    Float tangentDistance = radius / std::tan(theta / 2);
    Point t0{p1.x + d0x / l0 * tangentDistance, p1.y + d0y / l0 * tangentDistance};
    Point t2{p1.x + d2x / l2 * tangentDistance, p1.y + d2y / l2 * tangentDistance};
    Float bx = d0x / l0 + d2x / l2, by = d0y / l0 + d2y / l2;
    Float bl = std::hypot(bx, by);
    Float centerDistance = radius / std::sin(theta / 2);
    Point center{p1.x + bx / bl * centerDistance, p1.y + by / bl * centerDistance};
    Float a0 = std::atan2(t0.y - center.y, t0.x - center.x);
    Float a1 = std::atan2(t2.y - center.y, t2.x - center.x);
    // The raw difference can cross the ±π seam: from 3 to -3 it is -6, which the loops turn into
    // about 0.28, the short way round.
    Float sweep = a1 - a0;
    while (sweep > kPi) sweep -= 2 * kPi;
    while (sweep < -kPi) sweep += 2 * kPi;
    addLineToPoint(t0, t);
    addArcSegments(center, radius, a0, sweep, t);
}

void Path::addRoundedRect(const Rect& rect, Float cw, Float ch, const AffineTransform* t) {
    if (rect.isNull()) return;
    Rect r = rect.standardized();
    // Limiting each corner to half the side keeps opposite corners from overlapping; a corner
    // width of 8 in a rectangle 10 wide becomes 5.
    cw = std::clamp(cw, 0.0, r.width() / 2);
    ch = std::clamp(ch, 0.0, r.height() / 2);
    if (cw == 0 || ch == 0) {
        addRect(r, t);
        return;
    }
    Float kx = cw * kKappa, ky = ch * kKappa;
    Float x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    moveToPoint({x1, y0 + ch}, t);
    addLineToPoint({x1, y1 - ch}, t);
    addCurveToPoint({x1, y1 - ch + ky}, {x1 - cw + kx, y1}, {x1 - cw, y1}, t);
    addLineToPoint({x0 + cw, y1}, t);
    addCurveToPoint({x0 + cw - kx, y1}, {x0, y1 - ch + ky}, {x0, y1 - ch}, t);
    addLineToPoint({x0, y0 + ch}, t);
    addCurveToPoint({x0, y0 + ch - ky}, {x0 + cw - kx, y0}, {x0 + cw, y0}, t);
    addLineToPoint({x1 - cw, y0}, t);
    addCurveToPoint({x1 - cw + kx, y0}, {x1, y0 + ch - ky}, {x1, y0 + ch}, t);
    closeSubpath();
}

void Path::addPath(const Path& other, const AffineTransform* t) {
    for (const PathElement& e : other.elements_) {
        switch (e.type) {
            case PathElementType::MoveToPoint: moveToPoint(e.points[0], t); break;
            case PathElementType::AddLineToPoint: addLineToPoint(e.points[0], t); break;
            case PathElementType::AddQuadCurveToPoint: addQuadCurveToPoint(e.points[0], e.points[1], t); break;
            case PathElementType::AddCurveToPoint: addCurveToPoint(e.points[0], e.points[1], e.points[2], t); break;
            case PathElementType::CloseSubpath: closeSubpath(); break;
        }
    }
}

Path Path::transformed(const AffineTransform& t) const {
    Path p;
    p.addPath(*this, &t);
    return p;
}

Rect Path::boundingBox() const {
    bool any = false;
    Float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const PathElement& e : elements_) {
        for (int i = 0; i < e.pointCount(); ++i) {
            // Seeding from the first point keeps the zero starting values, and so the origin, out
            // of the box.
            if (!any) {
                x0 = x1 = e.points[i].x;
                y0 = y1 = e.points[i].y;
                any = true;
            }
            grow(x0, x1, e.points[i].x);
            grow(y0, y1, e.points[i].y);
        }
    }
    if (!any) return Rect::null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Takes the end points plus the turning points inside each curve. Both extreme functions need the
// curve's start, so last must be moved on only after they have run.
Rect Path::pathBoundingBox() const {
    bool any = false;
    Float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    Point last;
    auto add = [&](Point p) {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
        }
        grow(x0, x1, p.x);
        grow(y0, y1, p.y);
    };
    Point start;
    for (const PathElement& e : elements_) {
        switch (e.type) {
            case PathElementType::MoveToPoint:
                add(e.points[0]);
                last = start = e.points[0];
                break;
            case PathElementType::AddLineToPoint:
                add(e.points[0]);
                last = e.points[0];
                break;
            case PathElementType::AddQuadCurveToPoint:
                add(e.points[1]);
                quadExtremes(last.x, e.points[0].x, e.points[1].x, x0, x1);
                quadExtremes(last.y, e.points[0].y, e.points[1].y, y0, y1);
                last = e.points[1];
                break;
            case PathElementType::AddCurveToPoint:
                add(e.points[2]);
                cubicExtremes(last.x, e.points[0].x, e.points[1].x, e.points[2].x, x0, x1);
                cubicExtremes(last.y, e.points[0].y, e.points[1].y, e.points[2].y, y0, y1);
                last = e.points[2];
                break;
            // An element that follows a close without a move starts from the subpath's start.
            case PathElementType::CloseSubpath: last = start; break;
        }
    }
    if (!any) return Rect::null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Path::containsPoint(Point p, FillRule rule, const AffineTransform* t) const {
    QPainterPath q;
    q.setFillRule(rule == FillRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    for (const PathElement& e : elements_) {
        auto pt = [&](int i) {
            // The transform moves the path and not p, so p must be given in the transformed space.
            Point v = t ? apply(*t, e.points[i]) : e.points[i];
            return QPointF(v.x, v.y);
        };
        switch (e.type) {
            case PathElementType::MoveToPoint: q.moveTo(pt(0)); break;
            case PathElementType::AddLineToPoint: q.lineTo(pt(0)); break;
            case PathElementType::AddQuadCurveToPoint: q.quadTo(pt(0), pt(1)); break;
            case PathElementType::AddCurveToPoint: q.cubicTo(pt(0), pt(1), pt(2)); break;
            case PathElementType::CloseSubpath: q.closeSubpath(); break;
        }
    }
    return q.contains(QPointF(p.x, p.y));
}

// Equality means the same elements in the same order with equal points, without tolerance; the
// same outline begun at another corner is a different path. Unused point slots are not compared.
bool operator==(const Path& a, const Path& b) {
    if (a.elements_.size() != b.elements_.size()) return false;
    for (std::size_t i = 0; i < a.elements_.size(); ++i) {
        const PathElement& x = a.elements_[i];
        const PathElement& y = b.elements_[i];
        if (x.type != y.type) return false;
        for (int k = 0; k < x.pointCount(); ++k)
            if (!(x.points[k] == y.points[k])) return false;
    }
    return true;
}

}  // namespace cg
