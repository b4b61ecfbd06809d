#pragma once
// The asset picker's tile pictures: the ground behind a thumbnail, the info badge and the tick of a selected
// tile (the frames reuse the organizer's rings).

#include "platform/graphics/context.h"

namespace resources {

// A dark ground with a faint inner edge, shown where a thumbnail does not cover the tile.
void drawAssetTileBackground(cg::Context& ctx, cg::Size size);
// The selection ring with a tick in a disc at its top-right corner.
void drawAssetTileSelected(cg::Context& ctx, cg::Size size);
// A small filled triangle pointing up or down.
void drawSortArrow(cg::Context& ctx, cg::Size size, bool up);
// A white pill behind the footer's selection count.
void drawSelectionCountBackground(cg::Context& ctx, cg::Size size);
// An "i" in a light disc.
void drawAssetInfoBadge(cg::Context& ctx, cg::Size size);

}  // namespace resources
