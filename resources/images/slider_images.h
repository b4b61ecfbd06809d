#pragma once
// The flyout sliders' pictures: the track (plain for sizes, a transparent-to-solid ramp for opacity), the
// scale marks beside it, and the dragger. The right-hand toolbar's variants are the left-hand ones mirrored,
// so the marks face the toolbar.

#include "platform/graphics/context.h"

namespace resources {

enum class SliderSide { Left, Right };

// A rounded track that widens towards the top (the large end of the range).
void drawSliderTrack(cg::Context& ctx, cg::Size size, SliderSide side);
// The opacity track: a checkerboard under a ramp from clear at the bottom to solid at the top.
void drawOpacitySliderTrack(cg::Context& ctx, cg::Size size, SliderSide side);
// Scale marks every tenth of the height, a long one every half, on the side away from the toolbar.
void drawSliderMarks(cg::Context& ctx, cg::Size size, SliderSide side);
// The dragger: a light rounded handle with a grip line across it.
void drawSliderDragger(cg::Context& ctx, cg::Size size);

}  // namespace resources
