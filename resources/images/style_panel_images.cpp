/*
 * Draws the thumb, the end icons and the coaching pictures of a style panel. The icons share one
 * colour choice, and their left and right versions arise in two ways: the velocity wedge is
 * mirrored, while the smoothness and taper pairs are separate shapes picked by the end. Coach mark
 * arrows go through one helper that works for any direction. Sizes are mostly fractions of the
 * image, with line widths in fixed points.
 */
#include "resources/images/style_panel_images.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "resources/images/paint.h"

namespace resources {

namespace {

cg::Color iconColor(bool highlighted) { return highlighted ? hexColor(palette::kAccent) : hexColor(0x6B7782); }

// Mirrors the drawing about the vertical centre line for the right-hand icon.
void faceEnd(cg::Context& ctx, cg::Size size, SliderEnd end) {
    if (end == SliderEnd::Right) {
        ctx.translateCTM(size.width, 0);
        ctx.scaleCTM(-1, 1);
    }
}

// A filled double-headed arrow from a to b, shaft width w.
void drawDoubleArrow(cg::Context& ctx, cg::Point a, cg::Point b, double w, const cg::Color& color) {
    strokePolyline(ctx, {a, b}, w, color);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    // Two equal points have no direction; returning here avoids a division by zero below.
    if (len <= 0) return;
    const double ux = dx / len, uy = dy / len, head = 4 * w;
    // The sign turns the unit vector outwards at either end, so one polygon formula serves both
    // heads. With w 2 a head reaches 2 past its point and 8 back, and its base extends 5.6 to
    // either side of the shaft.
    for (const auto& [tip, s] : {std::pair{b, 1.0}, std::pair{a, -1.0}}) {
        const cg::Point back{tip.x - s * ux * head, tip.y - s * uy * head};
        fillPath(ctx,
                 polygonPath({{tip.x + s * ux * w, tip.y + s * uy * w},
                              {back.x - uy * head * 0.7, back.y + ux * head * 0.7},
                              {back.x + uy * head * 0.7, back.y - ux * head * 0.7}}),
                 color);
    }
}

}  // namespace

void drawOvalThumb(cg::Context& ctx, cg::Size size, bool pressed) {
    const cg::Rect box = cg::Rect(0, 0, size.width, size.height).insetBy(1, 1);
    // Half the height as corner radius turns the short ends into semicircles.
    const cg::Path path = roundedRectPath(box, box.height() / 2);
    fillPathWithVerticalGradient(ctx, path, box, pressed ? hexColor(0xC9D3DC) : cg::Color::gray(1),
                                 pressed ? hexColor(0xB3BFCA) : cg::Color::gray(0.88));
    strokePath(ctx, path, pressed ? 2 : 1, pressed ? hexColor(palette::kAccent) : hexColor(0x8A949D));
}

void drawSmoothnessIcon(cg::Context& ctx, cg::Size size, SliderEnd end, bool highlighted) {
    const double w = size.width, h = size.height;
    std::vector<cg::Point> line;
    if (end == SliderEnd::Left) {
        // Seven points alternate between 0.65 and 0.35 of the height; since index 0 and index 6
        // are both even, the zigzag starts and ends low.
        for (int i = 0; i <= 6; ++i) line.push_back({w * (0.15 + 0.7 * i / 6), h * (i % 2 ? 0.35 : 0.65)});
    } else {
        for (int i = 0; i <= 16; ++i) {
            const double t = i / 16.0;
            // One full sine period over 17 points. The minus makes the curve rise first, because y
            // grows downwards.
            line.push_back({w * (0.15 + 0.7 * t), h * (0.5 - 0.18 * std::sin(t * 2 * std::numbers::pi))});
        }
    }
    strokePolyline(ctx, line, 1.5, iconColor(highlighted));
}

void drawVelocityIcon(cg::Context& ctx, cg::Size size, SliderEnd end, bool highlighted) {
    ctx.saveGState();
    faceEnd(ctx, size, end);
    const double w = size.width, h = size.height;
    // A wedge, wide at the slow start: speed thins the stroke.
    fillPath(ctx, polygonPath({{w * 0.15, h * 0.3}, {w * 0.85, h * 0.47}, {w * 0.85, h * 0.53}, {w * 0.15, h * 0.7}}),
             iconColor(highlighted));
    ctx.restoreGState();
}

void drawTaperIcon(cg::Context& ctx, cg::Size size, SliderEnd end) {
    const double w = size.width, h = size.height;
    const cg::Color color = iconColor(false);
    if (end == SliderEnd::Left) {
        fillPath(ctx, polygonPath({{w * 0.1, h * 0.5}, {w * 0.9, h * 0.35}, {w * 0.9, h * 0.65}}), color);
    } else {
        // The blunt end is still 0.16 of the height tall at its tip and reaches the full 0.3
        // within the first tenth of the width.
        fillPath(ctx, polygonPath({{w * 0.1, h * 0.42}, {w * 0.2, h * 0.35}, {w * 0.9, h * 0.35}, {w * 0.9, h * 0.65},
                                   {w * 0.2, h * 0.65}, {w * 0.1, h * 0.58}}),
                 color);
    }
}

void drawStyleMenuCoachMarks(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    ctx.setFillColor(cg::Color::gray(1, 0.82));
    ctx.fillRect(cg::Rect(0, 0, w, h));
    const cg::Color color = hexColor(palette::kAccent);
    // The upright arrow ends at 0.72 of the height and the level one starts at 0.28 of the width,
    // so the two leave the corner between them free and do not cross.
    drawDoubleArrow(ctx, {w * 0.2, h * 0.72}, {w * 0.2, h * 0.18}, 2, color);
    drawDoubleArrow(ctx, {w * 0.28, h * 0.8}, {w * 0.82, h * 0.8}, 2, color);
}

void drawSwipeGesture(cg::Context& ctx, cg::Size size) {
    const cg::Rect disc = cg::Rect(0, 0, size.width, size.height).insetBy(3, 3);
    ctx.setFillColor(hexColor(palette::kPanelEdge, 0.45));
    ctx.fillEllipseInRect(disc);
    ctx.setStrokeColor(cg::Color::gray(1, 0.9));
    ctx.setLineWidth(2);
    // A 2-point line on a circle inset by 1 has its outer edge exactly on the disc's edge, so the
    // ring does not widen the fingertip.
    ctx.strokeEllipseInRect(disc.insetBy(1, 1));
}

}  // namespace resources
