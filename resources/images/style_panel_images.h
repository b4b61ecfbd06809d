#pragma once
// The brush style panel's pictures: the three-position sliders' oval thumb, the sliders' end icons (a
// smoothness, a velocity and a taper pair, the highlighted ones in the accent colour), the coach mark of the
// brush shape area and the swiping finger that plays over it.

#include "platform/graphics/context.h"

namespace resources {

enum class SliderEnd { Left, Right };

// An oval thumb, lighter at rest than while pressed.
void drawOvalThumb(cg::Context& ctx, cg::Size size, bool pressed);
// A jagged line on the left (follows the samples), a smooth curve on the right.
void drawSmoothnessIcon(cg::Context& ctx, cg::Size size, SliderEnd end, bool highlighted);
// A stroke whose width falls with speed on the left, rises with it on the right.
void drawVelocityIcon(cg::Context& ctx, cg::Size size, SliderEnd end, bool highlighted);
// A long taper on the left, a blunt end on the right.
void drawTaperIcon(cg::Context& ctx, cg::Size size, SliderEnd end);
// Double arrows showing the two drags of the brush shape area: up and down on the left, sideways below.
void drawStyleMenuCoachMarks(cg::Context& ctx, cg::Size size);
// A fingertip seen from above, half transparent so the coach mark shows through.
void drawSwipeGesture(cg::Context& ctx, cg::Size size);

}  // namespace resources
