#pragma once
// The drawing screen's header: the full-screen and restore buttons, the stylus button in its three looks
// and the indicator that blinks over it while a stylus connects.

#include "platform/graphics/context.h"
#include "resources/images/control_state.h"
#include "resources/images/toolbar_images.h"

namespace resources {

// Four corner brackets pointing out of the button (`enter`) or into it (restore, on a dark plate of its own
// for the white drawing under it), on the icon plate.
void drawFullScreenButton(cg::Context& ctx, cg::Size size, ControlState state, bool enter);

// Undo or redo of the full-screen strip: the toolbar's glyph on the strip's dark plate, dimmed when disabled.
void drawFullScreenStripButton(cg::Context& ctx, cg::Size size, ToolbarGlyph glyph, ControlState state);

enum class StylusButtonLook { Connected, Disconnected, Alert };
// The stylus glyph on the icon plate; the alert look adds a warning badge for Bluetooth switched off.
void drawHeaderStylusButton(cg::Context& ctx, cg::Size size, StylusButtonLook look, ControlState state);

// A ring in the accent colour around the stylus button's glyph.
void drawStylusConnectingIndicator(cg::Context& ctx, cg::Size size);

}  // namespace resources
