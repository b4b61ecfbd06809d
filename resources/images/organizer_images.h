#pragma once
// The organizer's header and footer buttons: a glyph on the icon plate of its state.

#include "platform/graphics/context.h"
#include "resources/images/control_state.h"

namespace resources {

enum class OrganizerGlyph {
    Settings,    // a gear
    Delete,      // a waste bin
    Duplicate,   // two overlapping pages
    Share,       // a tray with an arrow leaving it
    ArrowLeft,   // the header strip's scroll arrows
    ArrowRight,
    NewItem,     // a page with a plus
    Import,      // a picture with a plus
};

void drawOrganizerButton(cg::Context& ctx, cg::Size size, OrganizerGlyph glyph, ControlState state);

}  // namespace resources
