#pragma once
// Button helpers the application's screens share: stretchable backgrounds and a light disabled look.

#include "platform/graphics/geometry.h"
#include "platform/uikit/button.h"

// Makes the button's background images stretchable with the size's width as left cap and its height as top
// cap (truncated to whole points). States without a background image of their own are left alone.
void makeBackgoundStretchableWithCapSize(ui::Button& button, cg::Size capSize);

// Draws a light look of the button (its normal background and image at half strength over white, with the
// pattern laid over at `alpha`) and makes it the image of the disabled states.
void synthesizeLightDisabledImage(ui::Button& button, const ui::ImagePtr& pattern, float alpha);
