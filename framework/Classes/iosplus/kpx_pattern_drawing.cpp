/*
 * Tiles an image over an area row by row, with the clip cutting the last column and row to the
 * area's edge.
 */
#include "framework/Classes/iosplus/kpx_pattern_drawing.h"

namespace kpx {

void DrawImagePattern(cg::Context& ctx, const ui::Image& pattern, const cg::Rect& area) {
    const cg::Size tile = pattern.size();
    // A tile without width or height would never advance the loops.
    if (tile.width <= 0 || tile.height <= 0 || area.isEmpty()) return;
    ctx.saveGState();
    ctx.clipToRect(area);
    for (cg::Float y = area.minY(); y < area.maxY(); y += tile.height) {
        for (cg::Float x = area.minX(); x < area.maxX(); x += tile.width) {
            pattern.drawInRect(ctx, {x, y, tile.width, tile.height});
        }
    }
    ctx.restoreGState();
}

}  // namespace kpx
