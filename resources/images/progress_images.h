#pragma once
// The determinate progress bar's three stretchable parts and the indeterminate bar's animation frames.

#include "platform/graphics/context.h"

namespace resources {

// The track under the bar: round ends within 3-point caps, a flat middle that stretches.
void drawProgressTrack(cg::Context& ctx, cg::Size size);
// The bar when full: rounded at both ends. When partial: rounded on the left, cut square on the right, so
// that its right edge can stretch with the bar.
void drawProgressFill(cg::Context& ctx, cg::Size size, bool full);

// Frame `index` (1 to frameCount) of the indeterminate bar: diagonal stripes moved one step further each frame,
// so that the frames loop seamlessly.
void drawIndeterminateProgressFrame(cg::Context& ctx, cg::Size size, int index, int frameCount);

}  // namespace resources
