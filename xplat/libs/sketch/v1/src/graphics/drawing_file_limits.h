#pragma once
// What a drawing file may hold, shared by its writer and its readers so that whatever one writes
// the others read back. Numbers are finite, coordinates lie in the drawing space, widths are no
// wider than it, and groups nest no deeper than a bound that keeps every walk over the scene
// graph far from the end of the stack.

#include <cmath>

#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"

namespace graphics::drawing_file {

// Groups inside groups, layers included.
constexpr int kMaxGroupDepth = 256;
// Any elements inside elements: the deepest group still has its content and its transform below it.
constexpr int kMaxElementDepth = kMaxGroupDepth + 32;

// The drawing space is ±kCoordinateLimit on both axes.
constexpr float kCoordinateLimit = 32768.0f;
// Text keeps eight digits and a coordinate is written relative to the view box: what the writer
// accepted may read back a few thousandths outside it.
constexpr float kReadSlack = 1.0f;
constexpr float kMaxWidth = 2 * kCoordinateLimit;

inline bool isFinite(float v) { return std::isfinite(v); }

inline bool isWritableCoordinate(float v) { return std::fabs(v) <= kCoordinateLimit; }
inline bool isReadableCoordinate(float v) { return std::fabs(v) <= kCoordinateLimit + kReadSlack; }

inline bool isWidth(float w) { return w >= 0 && w <= kMaxWidth; }

// Finite entries and a translation inside the drawing space.
inline bool isTransform(const geom::Affinity<float>& m, float slack = 0) {
    for (float v : {m.m00, m.m01, m.m10, m.m11})
        if (!isFinite(v)) return false;
    return std::fabs(m.tx) <= kCoordinateLimit + slack && std::fabs(m.ty) <= kCoordinateLimit + slack;
}

// The view box is the drawing's bounds, strokes' half-widths included: it may reach past the
// drawing space by the widest stroke.
constexpr float kViewBoxLimit = kCoordinateLimit + kMaxWidth;

// Every edge within ±kViewBoxLimit (false for the empty box and anything holding a NaN).
inline bool isViewBox(const geom::Box<float>& b, float slack = 0) {
    if (b.isEmpty()) return false;
    for (float v : {b.x0, b.x1, b.y0, b.y1})
        if (!(std::fabs(v) <= kViewBoxLimit + slack)) return false;
    return true;
}

}  // namespace graphics::drawing_file
