#pragma once
// Whole pictures: the launch screens, the upsell pictures, the external screen's stand-in, the paint splat,
// the preferences banner and the chequered ground of the opacity chip.

#include "platform/graphics/context.h"

namespace resources {

// What the organizer looks like before it has loaded: its dark ground and header bar, with the mark centred.
void drawLaunchScreen(cg::Context& ctx, cg::Size size);

// The successor application's upsell: a tablet with a drawing under way and a stylus beside it, on a warm
// ground. The tablet turns with the picture's orientation.
void drawUpsellPicture(cg::Context& ctx, cg::Size size);

// Shown on an external screen while nothing else is: a monitor with the mark on its screen.
void drawExternalMonitor(cg::Context& ctx, cg::Size size);

// A white splash of paint with droplets; the paint bucket colours it as a mask.
void drawPaintSplat(cg::Context& ctx, cg::Size size);

// A hanging ribbon bearing the mark.
void drawBanner(cg::Context& ctx, cg::Size size);

// Light and dark squares, so that a colour's opacity shows over them.
void drawCheckerboard(cg::Context& ctx, cg::Size size);

}  // namespace resources
