/*
 * Draws a folder, a multi-page mark and a checkerboard, with measurements taken from the size so
 * they scale with the tile. The folder and checkerboard are opaque layers painted back to front,
 * while the mark is translucent white lines with no ground of its own.
 */
#include "resources/images/cloud_browser_images.h"

#include <algorithm>
#include <cmath>

#include "resources/images/paint.h"

namespace resources {

void drawCloudFolder(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    const double m = w * 0.1;
    const cg::Rect tab(m, h * 0.2, w * 0.35, h * 0.15);
    const cg::Rect back(m, h * 0.28, w - 2 * m, h * 0.55);
    // Front and back both end at 0.83 of the height, but the front starts 0.08 lower, so a darker
    // strip of the back stays visible above it.
    const cg::Rect front(m, h * 0.36, w - 2 * m, h * 0.47);
    fillPath(ctx, roundedRectPath(tab, w * 0.03), hexColor(0xC9A13B));
    fillPath(ctx, roundedRectPath(back, w * 0.03), hexColor(0xC9A13B));
    fillPath(ctx, roundedRectPath(front, w * 0.03), hexColor(0xF0C75E));
    strokePath(ctx, roundedRectPath(front, w * 0.03), std::max(1.0, w / 80), hexColor(0xA9832A));
}

void drawMultipageMark(cg::Context& ctx, cg::Size size, bool vertical) {
    const double w = size.width, h = size.height;
    // The minimums keep the lines visible on small tiles: a shorter side of 100 gives a step of 4
    // and a line of 2, and below 50 the step stays at 2.
    const double step = std::max(2.0, std::min(w, h) * 0.04);
    const double line = std::max(1.0, step * 0.5);
    for (int i = 1; i <= 2; ++i) {
        const double d = step * i;
        if (vertical)
            strokePolyline(ctx, {{d, h - line}, {w - d, h - line - 0}, {w - d, h - d}}, line,
                           cg::Color::gray(1, 0.9 - 0.25 * i));
        else
            strokePolyline(ctx, {{w - line, d}, {w - line, h - d}, {w - d, h - d}}, line,
                           cg::Color::gray(1, 0.9 - 0.25 * i));
    }
    // The picture's own edge on the side the pages stack.
    if (vertical)
        strokePolyline(ctx, {{0, h - 3 * step}, {w, h - 3 * step}}, line, cg::Color::gray(1, 0.8));
    else
        strokePolyline(ctx, {{w - 3 * step, 0}, {w - 3 * step, h}}, line, cg::Color::gray(1, 0.8));
}

void drawTransparencyGrid(cg::Context& ctx, cg::Size size) {
    // Eight squares across whatever the size, so pad and phone tiles look alike.
    const double square = std::max(2.0, std::round(size.width / 8));
    ctx.setFillColor(cg::Color::gray(1));
    ctx.fillRect({0, 0, size.width, size.height});
    ctx.setFillColor(cg::Color::gray(0.8));
    // Odd rows start one column in, which staggers the grey squares. The last ones are cut to the
    // size: at a width of 100 a square is 13, so column 7 starts at 91 and is 9 wide.
    for (int row = 0; row * square < size.height; ++row)
        for (int column = row % 2; column * square < size.width; column += 2)
            ctx.fillRect({column * square, row * square, std::min(square, size.width - column * square),
                          std::min(square, size.height - row * square)});
}

}  // namespace resources
