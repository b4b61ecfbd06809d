/*
 * Draws slider tracks, scale marks and the dragger. The tracks and marks are described once, for
 * the left side, and a flip of the context turns them into the right-hand variants. The flip
 * changes the context for all later drawing, so the callers wrap it in a save and a restore. The
 * dragger is symmetrical and takes no side.
 */
#include "resources/images/slider_images.h"

#include <algorithm>

#include "resources/images/paint.h"

namespace resources {

namespace {

// Mirrors what follows about the image's vertical centre line for the right-hand side.
void mirrorForSide(cg::Context& ctx, cg::Size size, SliderSide side) {
    // The translation has to come first: together the two steps map x to width - x, so in a
    // 40-point image x 2 lands on 38. Scaling alone would put the drawing left of the image. The
    // caller must have saved the state.
    if (side == SliderSide::Right) {
        ctx.translateCTM(size.width, 0);
        ctx.scaleCTM(-1, 1);
    }
}

// The track's outline: narrow at the bottom, full width at the top, leaning against the toolbar's side.
cg::Path trackPath(cg::Size size) {
    const double w = size.width, h = size.height;
    // Two points stay free on both sides. A 30-point image gives a top edge from x 2 to 28 and a
    // bottom edge from 2 to 12; the minimum of 4 keeps narrow tracks from ending in a point.
    const double top = w - 4, bottom = std::max(4.0, w / 3);
    cg::Path path;
    path.moveToPoint({2, 2});
    path.addLineToPoint({2 + top, 2});
    path.addLineToPoint({2 + bottom, h - 2});
    path.addLineToPoint({2, h - 2});
    path.closeSubpath();
    return path;
}

}  // namespace

void drawSliderTrack(cg::Context& ctx, cg::Size size, SliderSide side) {
    ctx.saveGState();
    mirrorForSide(ctx, size, side);
    const cg::Path path = trackPath(size);
    fillPathWithVerticalGradient(ctx, path, cg::Rect(0, 0, size.width, size.height), hexColor(palette::kAccent),
                                 hexColor(palette::kAccent, 0.35));
    strokePath(ctx, path, 1, hexColor(palette::kPanelEdge, 0.8));
    ctx.restoreGState();
}

void drawOpacitySliderTrack(cg::Context& ctx, cg::Size size, SliderSide side) {
    ctx.saveGState();
    mirrorForSide(ctx, size, side);
    const cg::Rect box(2, 2, size.width - 4, size.height - 4);
    const cg::Path path = roundedRectPath(box, 3);
    // This inner save limits the clip to the checkerboard. Under the clip, the outline stroked
    // later would lose its outer half.
    ctx.saveGState();
    ctx.clipToPath(path, cg::FillRule::Winding);
    const double cell = 4;
    for (double y = box.minY(); y < box.maxY(); y += cell) {
        for (double x = box.minX(); x < box.maxX(); x += cell) {
            // Cells are counted from the box's corner, and an odd sum of column and row is dark.
            // Cells that overrun the box are trimmed by the clip.
            const bool dark = (static_cast<int>((x - box.minX()) / cell) + static_cast<int>((y - box.minY()) / cell)) % 2;
            ctx.setFillColor(cg::Color::gray(dark ? 0.75 : 1));
            ctx.fillRect(cg::Rect(x, y, cell, cell));
        }
    }
    ctx.restoreGState();
    fillPathWithVerticalGradient(ctx, path, box, cg::Color::gray(0.1, 1), cg::Color::gray(0.1, 0));
    strokePath(ctx, path, 1, hexColor(palette::kPanelEdge, 0.8));
    ctx.restoreGState();
}

void drawSliderMarks(cg::Context& ctx, cg::Size size, SliderSide side) {
    ctx.saveGState();
    mirrorForSide(ctx, size, side);
    const double h = size.height;
    // Eleven marks include both ends, and numbers 0, 5 and 10 are long. With a height of 102 they
    // lie 10 apart, from y 1 to y 101.
    for (int i = 0; i <= 10; ++i) {
        const double y = 1 + (h - 2) * i / 10.0;
        const double length = i % 5 == 0 ? size.width - 1 : (size.width - 1) / 2;
        strokePolyline(ctx, {{0.5, y}, {0.5 + length, y}}, 1, hexColor(palette::kPanelEdge, 0.7));
    }
    ctx.restoreGState();
}

void drawSliderDragger(cg::Context& ctx, cg::Size size) {
    // The inset of 1 leaves room for the outline, half of which falls outside the path.
    const cg::Rect box(1, 1, size.width - 2, size.height - 2);
    const cg::Path path = roundedRectPath(box, 6);
    fillPathWithVerticalGradient(ctx, path, box, cg::Color::gray(1), cg::Color::gray(0.82));
    strokePath(ctx, path, 1, hexColor(palette::kPanelEdge));
    const double y = size.height / 2;
    strokePolyline(ctx, {{6, y}, {size.width - 6, y}}, 2, hexColor(palette::kAccent));
}

}  // namespace resources
