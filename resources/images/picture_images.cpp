/*
 * Paints complete pictures as stacked layers, where later fills cover earlier ones, so the order
 * of the calls is part of each design. Nearly all measures are fractions of the given size, which
 * lets one function serve several formats; fixed values such as the launch header's height are the
 * exceptions. Most of the pictures place the shared mark through drawDorvoMark, while the splat
 * and the checkerboard are pure geometry. No state is kept between calls.
 */
#include "resources/images/picture_images.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "resources/images/paint.h"

namespace resources {

// The header keeps its 44 points at any size, and the tile is centred in what remains below it. At
// 320 by 480 the tile's centre is at y 44 + 436 / 2 = 262 and its side is 0.28 * 320 = 89.6.
void drawLaunchScreen(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    ctx.setFillColor(hexColor(palette::kDark));
    ctx.fillRect(cg::Rect(0, 0, w, h));
    const double header = 44;
    ctx.setFillColor(hexColor(0x181818));
    ctx.fillRect(cg::Rect(0, 0, w, header));
    ctx.setFillColor(hexColor(0x3A3A3A));
    ctx.fillRect(cg::Rect(0, header, w, 1));
    const double side = std::min(w, h) * 0.28;
    const cg::Point center{w / 2, header + (h - header) / 2};
    const cg::Rect tile(center.x - side / 2, center.y - side / 2, side, side);
    fillPath(ctx, roundedRectPath(tile, side * 0.2), hexColor(0x333333));
    drawDorvoMark(ctx, center, side * 0.7, hexColor(palette::kWarm));
}

void drawUpsellPicture(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    const cg::Rect all(0, 0, w, h);
    fillPathWithVerticalGradient(ctx, roundedRectPath(all, 0), all, hexColor(0xF2A17A), hexColor(palette::kWarm));
    // The tablet: its long side follows the picture's.
    const bool landscape = w > h;
    // The height is fixed first and the width follows from a 4:3 or 3:4 shape, capped at 70 % of
    // the picture. At 400 by 300 the height is 216 and the shape asks for 288, so the cap of 280
    // wins. A square picture counts as portrait.
    const double tabletH = h * 0.72;
    const double tabletW = std::min(w * 0.7, tabletH * (landscape ? 4.0 / 3.0 : 3.0 / 4.0));
    const cg::Rect tablet((w - tabletW) / 2, (h - tabletH) / 2, tabletW, tabletH);
    fillPath(ctx, roundedRectPath(tablet, std::min(tabletW, tabletH) * 0.06), hexColor(0x222222));
    // Taken from the shorter side and used on both axes, so the frame around the screen is equally
    // thick in either orientation.
    const double bezel = std::min(tabletW, tabletH) * 0.07;
    const cg::Rect screen = tablet.insetBy(bezel, bezel);
    fillPath(ctx, roundedRectPath(screen, 0), cg::Color::gray(1));
    // The drawing under way: a bold stroke and a lighter sketch line.
    const double s = std::min(screen.width(), screen.height());
    drawDorvoMark(ctx, {screen.midX(), screen.midY()}, s * 0.7, hexColor(palette::kWarm));
    cg::Path sketch;
    sketch.moveToPoint({screen.minX() + screen.width() * 0.12, screen.maxY() - screen.height() * 0.18});
    sketch.addCurveToPoint({screen.minX() + screen.width() * 0.4, screen.maxY() - screen.height() * 0.32},
                           {screen.minX() + screen.width() * 0.6, screen.maxY() - screen.height() * 0.05},
                           {screen.maxX() - screen.width() * 0.12, screen.maxY() - screen.height() * 0.2});
    strokePath(ctx, sketch, std::max(1.0, s * 0.015), hexColor(0x3F4C56));
    // The stylus leaning against the tablet's right edge.
    ctx.saveGState();
    // With the origin moved to the stylus's middle, the 20 degree turn pivots about that point,
    // and the shapes below can be given symmetrically around zero. Rotating before translating
    // would swing the stylus away from the tablet.
    ctx.translateCTM(tablet.maxX() + bezel * 0.8, tablet.midY());
    ctx.rotateCTM(std::numbers::pi / 9);
    const double pen = tabletH * 0.55, penW = std::max(3.0, tabletH * 0.035);
    fillPath(ctx, roundedRectPath(cg::Rect(-penW / 2, -pen / 2, penW, pen), penW / 2), hexColor(0xFAFAFA));
    // The tip's base lies where the body's rounded end begins, so the triangle covers the middle
    // of that curve and reaches one pen width beyond it.
    fillPath(ctx, polygonPath({{-penW / 2, pen / 2 - penW / 2}, {penW / 2, pen / 2 - penW / 2}, {0, pen / 2 + penW}}),
             hexColor(0x3F4C56));
    ctx.restoreGState();
}

void drawExternalMonitor(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    ctx.setFillColor(hexColor(palette::kDark));
    ctx.fillRect(cg::Rect(0, 0, w, h));
    // The monitor ends at 0.16 + 0.5 = 0.66 of the height. The neck fills the span from there to
    // 0.78, where the foot begins; moving one of these values means moving its neighbours.
    const cg::Rect monitor(w * 0.18, h * 0.16, w * 0.64, h * 0.5);
    fillPath(ctx, roundedRectPath(monitor, h * 0.02), hexColor(0x8A949D));
    // Both insets derive from the height, which keeps the bezel even although the monitor's width
    // depends on the picture's width.
    const cg::Rect screen = monitor.insetBy(h * 0.025, h * 0.025);
    fillPath(ctx, roundedRectPath(screen, 0), hexColor(0x15191D));
    // Neck and foot of the stand.
    fillPath(ctx, polygonPath({{w * 0.46, monitor.maxY()}, {w * 0.54, monitor.maxY()}, {w * 0.56, h * 0.78},
                               {w * 0.44, h * 0.78}}),
             hexColor(0x6B7782));
    fillPath(ctx, roundedRectPath(cg::Rect(w * 0.34, h * 0.78, w * 0.32, h * 0.035), h * 0.015), hexColor(0x8A949D));
    drawDorvoMark(ctx, {screen.midX(), screen.midY()}, screen.height() * 0.6, hexColor(palette::kWarm));
}

void drawPaintSplat(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    const cg::Point c{w / 2, h / 2};
    const double r = std::min(w, h) * 0.3;
    // A blob whose radius ripples at two frequencies, closed with smooth quadratic steps.
    cg::Path blob;
    const int steps = 96;
    for (int i = 0; i <= steps; ++i) {
        const double a = 2 * std::numbers::pi * i / steps;
        // The ripple frequencies are whole numbers, so the outline meets itself after one turn; a
        // fractional one would leave a step at angle 0. The factor stays within 0.77 and 1.23,
        // which limits the blob to 0.369 of the shorter side from the centre.
        const double k = 1 + 0.16 * std::sin(5 * a) + 0.07 * std::sin(11 * a + 1.3);
        const cg::Point p{c.x + r * k * std::cos(a), c.y + r * k * std::sin(a)};
        if (i == 0) {
            blob.moveToPoint(p);
        } else {
            blob.addLineToPoint(p);
        }
    }
    blob.closeSubpath();
    fillPath(ctx, blob, cg::Color::gray(1));
    // Droplets thrown out between the lobes.
    ctx.setFillColor(cg::Color::gray(1));
    // The columns are the angle in radians, the distance in blob radii and the diameter as a
    // fraction of the shorter side. The first droplet of a 100-point square sits 46.5 from the
    // centre with radius 4.5. A new entry has to keep distance plus radius inside the picture.
    const double drops[][3] = {{0.3, 1.55, 0.09}, {1.55, 1.45, 0.06}, {2.75, 1.6, 0.08}, {3.9, 1.5, 0.05},
                               {5.1, 1.55, 0.07}, {4.5, 1.35, 0.04}};
    for (const auto& d : drops) {
        const double a = d[0], dist = r * d[1], dr = std::min(w, h) * d[2] / 2;
        ctx.fillEllipseInRect(cg::Rect(c.x + dist * std::cos(a) - dr, c.y + dist * std::sin(a) - dr, 2 * dr, 2 * dr));
    }
}

void drawBanner(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    // The middle of the lower edge stops at 0.82 of the height while the corners reach the bottom,
    // which cuts the ribbon's swallowtail.
    const cg::Path ribbon = polygonPath({{w * 0.1, 0}, {w * 0.9, 0}, {w * 0.9, h}, {w * 0.5, h * 0.82}, {w * 0.1, h}});
    fillPathWithVerticalGradient(ctx, ribbon, cg::Rect(0, 0, w, h), hexColor(0xF07A45), hexColor(palette::kWarm));
    drawDorvoMark(ctx, {w / 2, h * 0.38}, w * 0.55, cg::Color::gray(1));
}

void drawCheckerboard(cg::Context& ctx, cg::Size size) {
    const double square = 6;
    ctx.setFillColor(cg::Color::gray(1));
    ctx.fillRect(cg::Rect(0, 0, size.width, size.height));
    ctx.setFillColor(cg::Color::gray(0.8));
    for (int row = 0; row * square < size.height; ++row) {
        // The column starts at the row's parity and advances by two, so the grey squares touch
        // only at their corners.
        for (int col = row % 2; col * square < size.width; col += 2) {
            ctx.fillRect(cg::Rect(col * square, row * square, square, square));
        }
    }
}

}  // namespace resources
