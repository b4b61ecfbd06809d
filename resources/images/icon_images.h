#pragma once
// Glyphs on clear backgrounds: arrows, the back chevron, tools, the stylus state and small marks.

#include "platform/graphics/context.h"
#include "resources/images/control_state.h"

namespace resources {

// The plate behind a glyph in a state (pressed and selected buttons show one) and the glyph's colour.
void drawIconPlate(cg::Context& ctx, cg::Size size, ControlState state);

enum class ArrowDirection { Up, Down, Left, Right };
// The brush display's arrows: a solid dark triangle with a light rim, readable over any drawing.
void drawNodeArrow(cg::Context& ctx, cg::Size size, ArrowDirection direction);

// The organizer header's back button: a chevron pointing left.
void drawBackButton(cg::Context& ctx, cg::Size size, ControlState state);
// The colour picker's eyedropper tool.
void drawEyedropperButton(cg::Context& ctx, cg::Size size, ControlState state);
// The same pipette in dark grey for a white panel (the colour picker's palette bar): a grey ground when
// pressed, blue when selected.
void drawEyedropperButtonOnPanel(cg::Context& ctx, cg::Size size, ControlState state);

// The stylus state display: a stylus with signal waves when connected, crossed out when not.
void drawStylusStatus(cg::Context& ctx, cg::Size size, bool connected);

// The popover's arrow, pointing down, in the popover's white with its grey rim.
void drawPopoverArrow(cg::Context& ctx, cg::Size size);
// A cross that closes a screen, in the given colour.
void drawCloseCross(cg::Context& ctx, cg::Size size, const cg::Color& color);
// A bold tick, white for dark panels unless told otherwise.
void drawCheckMark(cg::Context& ctx, cg::Size size, const cg::Color& color = cg::Color::gray(1));
// A battery's outline with its terminal at the right, empty inside: the charge is drawn into it 3 points in
// from the left, top and bottom.
void drawBatteryOutline(cg::Context& ctx, cg::Size size);
// A warning sign: an amber triangle with an exclamation mark.
void drawWarningSign(cg::Context& ctx, cg::Size size);
// The layer operations menu's flips: two triangles mirrored across a dashed axis, side by side for the
// horizontal flip, one above the other for the vertical one.
void drawFlipIcon(cg::Context& ctx, cg::Size size, bool horizontal);

}  // namespace resources
