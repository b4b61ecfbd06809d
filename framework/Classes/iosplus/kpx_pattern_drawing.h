#pragma once

#include "platform/graphics/context.h"
#include "platform/uikit/image.h"

namespace kpx {

// Fills the area with the image repeated from the area's top-left corner, as a pattern colour does, in a
// y-down context.
void DrawImagePattern(cg::Context& ctx, const ui::Image& pattern, const cg::Rect& area);

}  // namespace kpx
