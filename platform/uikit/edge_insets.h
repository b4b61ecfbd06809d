#pragma once
// Insets of a rectangle's four edges, in the platform's order (top, left, bottom, right).

#include "platform/graphics/geometry.h"

namespace ui {

struct EdgeInsets {
    cg::Float top = 0;
    cg::Float left = 0;
    cg::Float bottom = 0;
    cg::Float right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;

    EdgeInsets negated() const { return {-top, -left, -bottom, -right}; }
};

// The rectangle shrunk by the insets (grown by negative ones).
inline cg::Rect insetRect(const cg::Rect& r, const EdgeInsets& in) {
    return {r.origin.x + in.left, r.origin.y + in.top, r.size.width - in.left - in.right,
            r.size.height - in.top - in.bottom};
}

}  // namespace ui
