#pragma once
// Ready-made outlines the user-interface kit offers for views and layers.

#include "platform/graphics/geometry.h"
#include "platform/graphics/path.h"

namespace ui {

// The platform's rectangle-corner bit set, in view coordinates (y down: "top" is the minimum y).
enum RectCorner : unsigned {
    RectCornerTopLeft = 1u << 0,
    RectCornerTopRight = 1u << 1,
    RectCornerBottomLeft = 1u << 2,
    RectCornerBottomRight = 1u << 3,
    RectCornerAllCorners = ~0u,
};

// A closed outline of the rectangle whose chosen corners are rounded with the radii (elliptical when they
// differ), each capped at half the rectangle's side; the other corners stay square. Clockwise on the screen,
// from the end of the top-left corner.
cg::Path bezierPathWithRoundedRect(const cg::Rect& rect, unsigned corners, cg::Size cornerRadii);

}  // namespace ui
