#pragma once
// The drawing toolbar's pictures: its background, the eraser and layers buttons, the tab that collapses and
// opens it, the undo and redo buttons of both forms and the pan and move buttons.

#include "platform/graphics/context.h"
#include "resources/images/control_state.h"
#include "resources/images/tool_images.h"

namespace resources {

enum class ToolbarGlyph { Undo, Redo, Expand, Pan, Move, Eraser, Layers };

// A toolbar button: the plate of drawToolbarPlate with the glyph in the state's glyph colour (dimmed when
// disabled).
void drawToolbarGlyphButton(cg::Context& ctx, cg::Size size, ToolbarGlyph glyph, ControlState state, bool open,
                            ToolbarSide side);
// The bar's dark background; `squared` gives square corners on the side away from the screen edge, for while
// a menu runs out of it.
void drawToolbarBackground(cg::Context& ctx, cg::Size size, ToolbarSide side, bool squared);
// The collapse (`hide`) or open tab with a chevron towards the edge the bar goes to or comes from.
void drawToolbarTab(cg::Context& ctx, cg::Size size, bool hide, ToolbarSide side, bool highlighted);

}  // namespace resources
