#pragma once
// Points, sizes and rectangles with the platform's semantics: a rectangle may have a negative size (most
// operations standardise it first), the null rectangle is the result of intersecting disjoint rectangles,
// and the infinite rectangle contains every point.

#include <cmath>

namespace cg {

using Float = double;

struct Point {
    Float x = 0;
    Float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    Float width = 0;
    Float height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Float x, Float y, Float width, Float height) : origin{x, y}, size{width, height} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    // Exact member-wise equality; see equalToRect() for the platform's comparison.
    friend bool operator==(const Rect&, const Rect&) = default;

    static Rect null();
    static Rect infinite();
    static Rect zero() { return Rect(); }

    bool isNull() const;
    bool isInfinite() const;
    // Null, or zero width or height.
    bool isEmpty() const;

    // The same rectangle with non-negative width and height.
    Rect standardized() const;

    Float minX() const;
    Float midX() const;
    Float maxX() const;
    Float minY() const;
    Float midY() const;
    Float maxY() const;
    Float width() const { return std::fabs(size.width); }
    Float height() const { return std::fabs(size.height); }

    // The smallest rectangle holding both; a null rectangle contributes nothing.
    Rect unionWith(const Rect& other) const;
    // The common part; null when the rectangles are disjoint. Rectangles that share only an edge meet in a
    // rectangle of zero width or height.
    Rect intersection(const Rect& other) const;
    bool intersects(const Rect& other) const;
    // Shrunk by dx on the left and right and dy on the top and bottom (grown when negative); null when
    // nothing is left.
    Rect insetBy(Float dx, Float dy) const;
    Rect offsetBy(Float dx, Float dy) const;
    // The smallest rectangle with whole-number edges that holds this one.
    Rect integral() const;
    // Half-open: the minimum edges belong to the rectangle, the maximum edges do not.
    bool contains(Point p) const;
    bool contains(const Rect& other) const;
    // Equal after standardising; two null rectangles are equal.
    bool equalToRect(const Rect& other) const;
};

inline Point makePoint(Float x, Float y) { return {x, y}; }
inline Size makeSize(Float w, Float h) { return {w, h}; }
inline Rect makeRect(Float x, Float y, Float w, Float h) { return {x, y, w, h}; }

}  // namespace cg
