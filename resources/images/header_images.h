#pragma once
// The drawing screen's header: the full-screen and restore buttons, the stylus button in its three looks
// and the indicator that blinks over it while a stylus connects.

#include "platform/graphics/context.h"
#include "resources/images/control_state.h"

namespace resources {

// Four corner brackets pointing out of the button (`enter`) or into it (restore), on the icon plate.
void drawFullScreenButton(cg::Context& ctx, cg::Size size, ControlState state, bool enter);

enum class StylusButtonLook { Connected, Disconnected, Alert };
// The stylus glyph on the icon plate; the alert look adds a warning badge for Bluetooth switched off.
void drawHeaderStylusButton(cg::Context& ctx, cg::Size size, StylusButtonLook look, ControlState state);

// A ring in the accent colour around the stylus button's glyph.
void drawStylusConnectingIndicator(cg::Context& ctx, cg::Size size);

}  // namespace resources
