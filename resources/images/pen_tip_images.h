#pragma once
// The stylus pen-tip menu's pictures: the white glyphs of its size and opacity buttons, its round buttons'
// disabled look, the colour popover's eyedropper button and the pattern behind the opacity preview.

#include "platform/graphics/context.h"
#include "resources/images/control_state.h"

namespace resources {

// Three dots growing from left to right, in white.
void drawSizeGlyph(cg::Context& ctx, cg::Size size);
// A ring whose right half is filled, in white.
void drawOpacityGlyph(cg::Context& ctx, cg::Size size);
enum class PenTipButton { Color, Size, Opacity };
// A round button of the menu in grey, its glyph faded: the button has nothing to set for the tool.
void drawPenTipDisabledButton(cg::Context& ctx, cg::Size size, PenTipButton button);
// The eyedropper glyph centred in a wide white tile; highlighted on a light grey plate.
void drawPenTipEyedropperButton(cg::Context& ctx, cg::Size size, ControlState state);
// Dark and lighter squares, for transparency to show against.
void drawOpacityPattern(cg::Context& ctx, cg::Size size);

}  // namespace resources
