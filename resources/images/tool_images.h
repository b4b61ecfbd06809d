#pragma once
// The drawing tools' pictures: the white icon masks of the tool tiles (one per brush type, the bucket and the eraser) and
// the toolbar's drawing-tool button in its states, closed and with its strip out, for either toolbar side.

#include "platform/graphics/context.h"
#include "resources/images/control_state.h"

namespace resources {

enum class ToolGlyph { Pencil, Brush, Marker, Pen, Fill, Eraser };
enum class ToolbarSide { Symmetrical, Left, Right };

// The glyph in white on a clear ground, to be used as a mask.
void drawToolIcon(cg::Context& ctx, cg::Size size, ToolGlyph glyph);
// The plate of a toolbar button in the state's look (none when normal and closed); with `open` it runs flat
// into the side away from the toolbar, and a sided picture marks that edge.
void drawToolbarPlate(cg::Context& ctx, cg::Size size, ControlState state, bool open, ToolbarSide side);
// The toolbar button: a plate in the state's look with the glyph; with `open` the plate runs flat into the
// side away from the toolbar, where the strip slides out.
void drawToolbarToolButton(cg::Context& ctx, cg::Size size, ToolGlyph glyph, ControlState state, bool open,
                           ToolbarSide side);

}  // namespace resources
