#pragma once
// The organizer tile's frames and the folder thumbnail.

#include "platform/graphics/context.h"

namespace resources {

// A ring `width` points wide along the edge, clear inside, so the thumbnail under it shows through.
void drawThumbnailFrame(cg::Context& ctx, cg::Size size, bool selection);

// A folder on the tile's dark ground; faded while the folder cannot be chosen.
void drawFolderThumbnail(cg::Context& ctx, cg::Size size, bool enabled);

}  // namespace resources
