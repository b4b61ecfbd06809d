#pragma once
// The organizer's cloud button in its synchronisation states, and the tiles' synchronisation badge.

#include "platform/graphics/context.h"
#include "resources/images/control_state.h"

namespace resources {

enum class CloudLook {
    Off,            // synchronisation switched off: the cloud crossed out
    On,             // synchronised: a tick in the cloud
    InProgress,     // synchronising: two turning arrows
    Issue,          // an error: an exclamation mark
    InProgressDimmed,  // offline: the arrows faded and the cloud dashed
};

void drawCloudButton(cg::Context& ctx, cg::Size size, CloudLook look, ControlState state);
// The cloud alone, in one colour, on a clear ground; a disabled issue keeps the colour for its mark.
void drawCloudGlyph(cg::Context& ctx, cg::Size size, CloudLook look, const cg::Color& color, bool disabled = false);
// The first-save invitation's picture: a cloud with turning arrows above a tablet and a phone, joined to
// both by dotted lines; drawn on white.
void drawGetStartedPicture(cg::Context& ctx, cg::Size size);
// A small filled cloud with turning arrows, shown beside a tile's title while it synchronises.
void drawSyncBadge(cg::Context& ctx, cg::Size size);

}  // namespace resources
