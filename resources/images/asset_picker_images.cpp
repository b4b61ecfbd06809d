/*
 * Paints small interface pictures from vector shapes fitted to the given size. Each function draws
 * straight into the context, later shapes over earlier ones, and keeps no state between calls.
 */
#include "resources/images/asset_picker_images.h"

#include <algorithm>

#include "resources/images/paint.h"
#include "resources/images/tile_images.h"

namespace resources {

void drawAssetTileBackground(cg::Context& ctx, cg::Size size) {
    const cg::Rect outer(0, 0, size.width, size.height);
    fillPath(ctx, roundedRectPath(outer, 2), hexColor(0x2E2E2E));
    // The 2.5 inset centres the 1-wide line between 2 and 3, so at scale 1 its straight edges fill
    // whole pixels.
    strokePath(ctx, roundedRectPath(outer.insetBy(2.5, 2.5), 1), 1, hexColor(0x3C3C3C));
}

void drawAssetTileSelected(cg::Context& ctx, cg::Size size) {
    drawThumbnailFrame(ctx, size, true);
    // The disc takes a third of the width up to 22: a tile 48 wide gives 16, one 90 wide gives 22.
    const double d = std::min(22.0, size.width / 3);
    const cg::Rect disc(size.width - d - 2, 2, d, d);
    cg::Path circle;
    circle.addEllipseInRect(disc);
    fillPath(ctx, circle, hexColor(palette::kAccent));
    strokePath(ctx, circle, 1.5, cg::Color::gray(1));
    // The tick's points are fractions of d, so it scales with the disc; its line never gets
    // thinner than 1.5.
    strokePolyline(ctx,
                   {{disc.origin.x + d * 0.27, disc.origin.y + d * 0.52},
                    {disc.origin.x + d * 0.44, disc.origin.y + d * 0.7},
                    {disc.origin.x + d * 0.74, disc.origin.y + d * 0.32}},
                   std::max(1.5, d / 9), cg::Color::gray(1));
}

void drawSortArrow(cg::Context& ctx, cg::Size size, bool up) {
    const double w = size.width, h = size.height;
    // y grows downwards, so the upward arrow has its tip at y = 0.
    fillPath(ctx, up ? polygonPath({{0, h}, {w, h}, {w / 2, 0}}) : polygonPath({{0, 0}, {w, 0}, {w / 2, h}}),
             hexColor(0xDDDDDD));
}

void drawSelectionCountBackground(cg::Context& ctx, cg::Size size) {
    // A radius of half the height makes both ends half circles.
    fillPath(ctx, roundedRectPath(cg::Rect(0, 0, size.width, size.height), size.height / 2), hexColor(0xF2F2F2));
}

void drawAssetInfoBadge(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    cg::Path circle;
    circle.addEllipseInRect(cg::Rect(0.5, 0.5, w - 1, h - 1));
    fillPath(ctx, circle, hexColor(0xE6E6E6));
    cg::Path dot;
    // Dot and bar share the centre line: 0.42 + 0.08 and 0.43 + 0.07 both give half the width.
    dot.addEllipseInRect(cg::Rect(w * 0.42, h * 0.18, w * 0.16, h * 0.16));
    fillPath(ctx, dot, hexColor(palette::kPanelEdge));
    fillPath(ctx, roundedRectPath(cg::Rect(w * 0.43, h * 0.42, w * 0.14, h * 0.42), w * 0.05),
             hexColor(palette::kPanelEdge));
}

}  // namespace resources
