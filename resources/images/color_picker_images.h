#pragma once
// The colour picker's pictures: the channel sliders' marker, the theme tab's capture button, its delete
// target (plain and lit while a theme hovers over it), the badge a dragged theme shows over the target, the
// tab buttons' ground and the palette bar's disclosure chevrons.

#include "platform/graphics/context.h"
#include "resources/images/control_state.h"

namespace resources {

// A white bar across the strip with a dark outline and notches pointing in from both sides.
void drawColorSliderMarker(cg::Context& ctx, cg::Size size);
// A frame with a small camera-like viewfinder over five colour bands.
void drawCaptureButton(cg::Context& ctx, cg::Size size, ControlState state);
// A bin; lit, it turns red.
void drawDeleteThemeTarget(cg::Context& ctx, cg::Size size, bool highlighted);
// A red disc with a white cross.
void drawDeleteBadge(cg::Context& ctx, cg::Size size);
// A tab button's ground under its title: flat, a shade darker with an accent rule along the top when selected.
void drawColorTabBackground(cg::Context& ctx, cg::Size size, ControlState state);
// A double chevron pointing right (toward a wider picker) or left.
void drawDisclosureChevrons(cg::Context& ctx, cg::Size size, ControlState state, bool pointsRight);

// The eyedropper loupe's frame: an outer edge and the rim of the magnifier, clear between them so that the
// loupe's two-colour ring shows.
void drawLoupeFrame(cg::Context& ctx, cg::Size size);

}  // namespace resources
