#pragma once
// Rounded corners for a view, made of the layer's own means: a shape mask over its bounds, or the layer's
// corner radius with clipping and a border. Higher layers give these their own names.

#include "platform/graphics/color.h"
#include "platform/uikit/view.h"

namespace ui {

// Masks the view (and its subviews) to its current bounds with the chosen corners (RectCorner bits) rounded
// by the radius, and makes it non-opaque, so that what lies under the cut corners shows. The mask keeps
// those bounds: a view that changes size applies it again.
void applyRoundedCornerMask(View& view, unsigned corners, float radius);

// Rounds the view layer's corners by the radius, clips the layer to them and draws a border of the colour
// and width along them.
void applyRoundedCornersBorder(View& view, float radius, const cg::Color& borderColor, float borderWidth);

}  // namespace ui
