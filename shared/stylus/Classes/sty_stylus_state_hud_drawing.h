#pragma once
// Small drawing helpers of the stylus state display.

#include <memory>

#include "platform/graphics/color.h"
#include "platform/uikit/view.h"
#include "platform/uikit/view_controller.h"

namespace sty {

enum RectCorner : unsigned {
    RectCornerTopLeft = 1 << 0,
    RectCornerTopRight = 1 << 1,
    RectCornerBottomLeft = 1 << 2,
    RectCornerBottomRight = 1 << 3,
    RectCornerAllCorners = 0xF,
};

// The colour of a 0xRRGGBB value.
cg::Color UIColorWithHex(unsigned hex, float alpha);
// Rounds the given corners of the view's content and marks it not opaque. The layer tree clips only with
// one radius for all four corners, so the corners left out of the set are rounded too.
void UIViewApplyRoundedCornerMask(const std::shared_ptr<ui::View>& view, unsigned corners, float radius);
// Rounds the view's layer, clips its content to it and draws a border.
void UIViewApplyRoundedCornersMaskWithBorder(const std::shared_ptr<ui::View>& view, float radius,
                                            const cg::Color& color, float borderWidth);
// The turn that makes a view stand upright for a status bar in the orientation (given as the platform's
// number): 0, π, π/2 or 3π/2; other values give 0.
float angleForOrientation(int orientation);

}  // namespace sty
