/*
 * Rectangle arithmetic in double precision, where a rectangle may be stored with a negative width
 * or height. Edge queries go through standardized(), and the operations that combine, inset, shift
 * or round rectangles build on that form. Two special values travel as ordinary rectangles: null
 * is marked by a positive infinite origin coordinate, infinite by huge but finite numbers. Null is
 * tested before the arithmetic, because its infinite edges would spread into the result.
 */
#include "platform/graphics/geometry.h"

#include <algorithm>
#include <cfloat>
#include <limits>

namespace cg {

namespace {
// Starting at minus half the range keeps the far edge finite: -DBL_MAX / 2 + DBL_MAX is DBL_MAX /
// 2.
constexpr Float kInfiniteOrigin = -DBL_MAX / 2;
constexpr Float kInfiniteSize = DBL_MAX;
}  // namespace

Rect Rect::null() {
    constexpr Float inf = std::numeric_limits<Float>::infinity();
    return Rect(inf, inf, 0, 0);
}

Rect Rect::infinite() { return Rect(kInfiniteOrigin, kInfiniteOrigin, kInfiniteSize, kInfiniteSize); }

bool Rect::isNull() const { return (std::isinf(origin.x) && origin.x > 0) || (std::isinf(origin.y) && origin.y > 0); }

bool Rect::isInfinite() const {
    Rect s = standardized();
    return s.origin.x <= kInfiniteOrigin && s.origin.y <= kInfiniteOrigin && s.size.width >= kInfiniteSize &&
           s.size.height >= kInfiniteSize;
}

bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

Rect Rect::standardized() const {
    // Whatever its size or other coordinate, a null rectangle collapses into the single value
    // null() returns.
    if (isNull()) return null();
    Rect r = *this;
    // The origin moves to the opposite edge, so the covered area stays put: x 10 with width -4
    // becomes x 6 with width 4.
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

Float Rect::minX() const { return standardized().origin.x; }
Float Rect::minY() const { return standardized().origin.y; }
Float Rect::maxX() const {
    Rect s = standardized();
    return s.origin.x + s.size.width;
}
Float Rect::maxY() const {
    Rect s = standardized();
    return s.origin.y + s.size.height;
}
Float Rect::midX() const {
    Rect s = standardized();
    return s.origin.x + s.size.width / 2;
}
Float Rect::midY() const {
    Rect s = standardized();
    return s.origin.y + s.size.height / 2;
}

Rect Rect::unionWith(const Rect& other) const {
    // A null rectangle's maxX() is infinite and would win the max below. An empty but non-null
    // rectangle still counts and can stretch the union.
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    if (isInfinite() || other.isInfinite()) return infinite();
    Float x0 = std::min(minX(), other.minX());
    Float y0 = std::min(minY(), other.minY());
    Float x1 = std::max(maxX(), other.maxX());
    Float y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    if (isInfinite()) return other.standardized();
    if (other.isInfinite()) return standardized();
    Float x0 = std::max(minX(), other.minX());
    Float y0 = std::max(minY(), other.minY());
    Float x1 = std::min(maxX(), other.maxX());
    Float y1 = std::min(maxY(), other.maxY());
    // Strict comparison keeps touching rectangles: 0..10 and 10..15 give x0 = x1 = 10, a zero
    // width, not null.
    if (x1 < x0 || y1 < y0) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect& other) const {
    Rect r = intersection(other);
    // The emptiness test rejects rectangles that merely share an edge or corner.
    return !r.isNull() && !r.isEmpty();
}

Rect Rect::insetBy(Float dx, Float dy) const {
    if (isNull()) return null();
    Rect s = standardized();
    s.origin.x += dx;
    s.origin.y += dy;
    s.size.width -= 2 * dx;
    s.size.height -= 2 * dy;
    // Width 10 inset by 5 leaves an empty rectangle of width 0; inset by 6 gives -2, hence null.
    if (s.size.width < 0 || s.size.height < 0) return null();
    return s;
}

Rect Rect::offsetBy(Float dx, Float dy) const {
    if (isNull()) return null();
    Rect s = standardized();
    s.origin.x += dx;
    s.origin.y += dy;
    return s;
}

Rect Rect::integral() const {
    if (isNull() || isInfinite()) return *this;
    // Edges are rounded, not the size: x 0.5 with width 1 spans 0.5..1.5 and becomes 0..2, width
    // 2.
    Float x0 = std::floor(minX());
    Float y0 = std::floor(minY());
    Float x1 = std::ceil(maxX());
    Float y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::contains(Point p) const {
    if (isNull()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    // Maximum edges are inclusive here, unlike for points, so a rectangle contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

bool Rect::equalToRect(const Rect& other) const {
    if (isNull() || other.isNull()) return isNull() && other.isNull();
    return standardized() == other.standardized();
}

}  // namespace cg
