#pragma once
// Small drawing helpers of the stylus state display, its own over the platform layer's masks and turns.

#include "platform/graphics/color.h"
#include "platform/uikit/view.h"

namespace sty {

// The colour of a 0xRRGGBB value.
cg::Color UIColorWithHex(unsigned hex, float alpha);

// Masks the view to its bounds with the chosen corners (ui::RectCorner bits) rounded by the radius, and
// marks it not opaque.
void UIViewApplyRoundedCornerMask(ui::View& view, unsigned corners, float radius);

// Sets the view layer's corner radius, clips it to its bounds, and gives it a border of the width and colour.
void UIViewApplyRoundedCornersMaskWithBorder(ui::View& view, float radius, const cg::Color& color,
                                             float borderWidth);

// The rotation in radians for an interface orientation: 1 → 0, 2 → π, 3 → π/2, 4 → 3π/2, others 0.
float angleForOrientation(int orientation);

}  // namespace sty
