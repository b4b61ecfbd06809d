#pragma once
// The cloud-storage browser's pictures: the folder a collection shows and the stacked-pages mark laid over
// a multi-page asset's thumbnail.

#include "platform/graphics/context.h"

namespace resources {

// A manila folder with its tab, filling the size.
void drawCloudFolder(cg::Context& ctx, cg::Size size);
// Two page edges peeking out behind the picture: below it for an upright picture, to its right for a
// wide one. The rest is clear, so the thumbnail shows through.
void drawMultipageMark(cg::Context& ctx, cg::Size size, bool vertical);

// The grey and white checkerboard shown behind a picture with transparent parts.
void drawTransparencyGrid(cg::Context& ctx, cg::Size size);

}  // namespace resources
