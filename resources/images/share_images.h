#pragma once
// The share sheet's "Open In..." activity image: a tray with an arrow leaving it.

#include "platform/graphics/context.h"

namespace resources {

// `flat`: thin dark lines on a clear background (newer systems' sheets); otherwise a white glyph on a dark
// rounded plate.
void drawOpenInIcon(cg::Context& ctx, cg::Size size, bool flat);

}  // namespace resources
