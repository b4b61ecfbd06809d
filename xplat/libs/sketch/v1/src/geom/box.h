#pragma once
// Axis-aligned boxes in a y-up frame: x0 left, x1 right, y0 bottom, y1 top.

#include <algorithm>
#include <cfloat>

#include "xplat/libs/sketch/v1/src/geom/vector.h"

namespace geom {

template <class T = float>
struct Box {
    // The default box is empty so that a bounds collection can start from a fresh value.
    T x0 = FLT_MAX;
    T x1 = -FLT_MAX;
    T y0 = FLT_MAX;
    T y1 = -FLT_MAX;

    constexpr Box() = default;
    constexpr Box(T left, T right, T bottom, T top) : x0(left), x1(right), y0(bottom), y1(top) {}

    // Every bounds collection starts from this box and widens it.
    static constexpr Box empty() { return Box(); }
    static constexpr Box plane() { return Box(-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX); }

    // Written as negated comparisons so that a box holding a NaN counts as empty.
    constexpr bool isEmpty() const { return !(x0 <= x1) || !(y0 <= y1); }

    constexpr T width() const { return x1 - x0; }
    constexpr T height() const { return y1 - y0; }

    constexpr void add(T x, T y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    constexpr void add(const Vector<2, T>& p) { add(p[0], p[1]); }
    constexpr void add(const Box& b) {
        x0 = std::min(x0, b.x0);
        x1 = std::max(x1, b.x1);
        y0 = std::min(y0, b.y0);
        y1 = std::max(y1, b.y1);
    }

    friend constexpr bool operator==(const Box& a, const Box& b) {
        return a.x0 == b.x0 && a.x1 == b.x1 && a.y0 == b.y0 && a.y1 == b.y1;
    }
};

}  // namespace geom
