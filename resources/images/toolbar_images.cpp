/*
 * Paints the toolbar's pictures straight into a graphics context and keeps no state between calls.
 * A button is built in layers: the plate first, then the origin moves to the centre and the glyph
 * is drawn around it. Glyph shapes are fractions of a side length s, so they scale with the
 * button, while their line widths have a lower limit that keeps them visible at small sizes. For a
 * left or right bar, the background extends its rounded rectangle past the picture, which cuts off
 * the corners at the screen edge.
 */
#include "resources/images/toolbar_images.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "resources/images/paint.h"

namespace resources {

namespace {

// A curved arrow across the glyph square of side s centred on the origin; `back` turns anticlockwise.
void drawCurvedArrow(cg::Context& ctx, double s, bool back, const cg::Color& color) {
    // The sign mirrors x only, so both directions share one set of numbers. With d = 1 the arc
    // runs from about x = -0.27s to 0.27s, with d = -1 the other way, and its last point is where
    // the head belongs.
    const double d = back ? -1 : 1;
    std::vector<cg::Point> arc;
    for (int i = 0; i <= 12; ++i) {
        const double t = 3.14159 * (0.15 + 0.7 * i / 12.0);
        arc.push_back({d * -s * 0.3 * std::cos(t), -s * 0.3 * std::sin(t) + s * 0.12});
    }
    strokePolyline(ctx, arc, std::max(1.5, s * 0.09), color);
    const cg::Point tip = arc.back();
    // The head points 0.16s past the end of the arc, and its base lies 0.06s behind that end, so
    // it covers the end of the line.
    fillPath(ctx, polygonPath({{tip.x + d * s * 0.16, tip.y}, {tip.x - d * s * 0.06, tip.y - s * 0.16},
                               {tip.x - d * s * 0.06, tip.y + s * 0.16}}),
             color);
}

void drawCrossArrows(cg::Context& ctx, double s, const cg::Color& color) {
    const double w = std::max(1.5, s * 0.07);
    strokePolyline(ctx, {{-s * 0.4, 0}, {s * 0.4, 0}}, w, color);
    strokePolyline(ctx, {{0, -s * 0.4}, {0, s * 0.4}}, w, color);
    const double a = s * 0.12;
    // Each entry is a tip and its outward direction; the base corners lie a behind the tip and a
    // to either side. The right arrow gets (0.45s, 0), (0.33s, -0.12s) and (0.33s, 0.12s), so the
    // line that stops at 0.4s ends inside the head.
    for (const auto& [x, y, dx, dy] : {std::tuple{s * 0.45, 0.0, 1.0, 0.0}, std::tuple{-s * 0.45, 0.0, -1.0, 0.0},
                                       std::tuple{0.0, s * 0.45, 0.0, 1.0}, std::tuple{0.0, -s * 0.45, 0.0, -1.0}}) {
        fillPath(ctx, polygonPath({{x, y}, {x - dx * a - dy * a, y - dy * a - dx * a},
                                   {x - dx * a + dy * a, y - dy * a + dx * a}}),
                 color);
    }
}

void drawGlyph(cg::Context& ctx, double s, ToolbarGlyph glyph, const cg::Color& color) {
    switch (glyph) {
        case ToolbarGlyph::Undo: drawCurvedArrow(ctx, s, true, color); break;
        case ToolbarGlyph::Redo: drawCurvedArrow(ctx, s, false, color); break;
        case ToolbarGlyph::Expand:
            // At 0.8 of the size the arc's right end stops near 0.21s, which leaves room for the
            // chevron between 0.3s and 0.42s.
            drawCurvedArrow(ctx, s * 0.8, true, color);
            strokePolyline(ctx, {{s * 0.3, -s * 0.12}, {s * 0.42, 0}, {s * 0.3, s * 0.12}}, std::max(1.5, s * 0.06),
                           color);
            break;
        case ToolbarGlyph::Pan: {
            // An open hand: a palm and four fingers, over the cross of directions it can push.
            fillPath(ctx, roundedRectPath(cg::Rect(-s * 0.2, -s * 0.02, s * 0.4, s * 0.36), s * 0.12), color);
            // Fingers 0.085s wide at steps of 0.105s leave gaps of 0.02s, and the fourth ends at
            // 0.2s, flush with the palm. The outer two start 0.08s lower, and all reach into the
            // palm so the hand has no seam.
            for (int i = 0; i < 4; ++i) {
                const double x = -s * 0.2 + i * s * 0.105;
                fillPath(ctx, roundedRectPath(cg::Rect(x, -s * 0.38 + (i == 0 || i == 3 ? s * 0.08 : 0), s * 0.085,
                                                       s * 0.42),
                                              s * 0.04),
                         color);
            }
            fillPath(ctx, roundedRectPath(cg::Rect(-s * 0.36, s * 0.0, s * 0.2, s * 0.09), s * 0.04), color);
            break;
        }
        case ToolbarGlyph::Move: {
            // A layer sheet under the cross of arrows.
            strokePath(ctx, roundedRectPath(cg::Rect(-s * 0.22, -s * 0.22, s * 0.44, s * 0.44), s * 0.04),
                       std::max(1.0, s * 0.05), color.withAlpha(0.6));
            drawCrossArrows(ctx, s, color);
            break;
        }
        case ToolbarGlyph::Eraser: {
            // The rotation is undone before the base line is drawn, which keeps that line level
            // under the tilted block.
            ctx.saveGState();
            ctx.rotateCTM(-0.6);
            fillPath(ctx, roundedRectPath(cg::Rect(-s * 0.34, -s * 0.14, s * 0.42, s * 0.28), s * 0.04), color);
            strokePath(ctx, roundedRectPath(cg::Rect(s * 0.08, -s * 0.14, s * 0.24, s * 0.28), s * 0.04),
                       std::max(1.0, s * 0.05), color);
            ctx.restoreGState();
            strokePolyline(ctx, {{-s * 0.42, s * 0.4}, {s * 0.42, s * 0.4}}, std::max(1.0, s * 0.04), color);
            break;
        }
        case ToolbarGlyph::Layers: {
            // Drawn from the back, since each sheet overlaps the next. For i = 2, 1, 0 the centres
            // are at -0.16s, 0 and 0.16s, with alpha 0.55, 0.7 and then the full colour.
            for (int i = 2; i >= 0; --i) {
                const double y = s * (0.16 - i * 0.16);
                fillPath(ctx, polygonPath({{0, y - s * 0.16}, {s * 0.4, y}, {0, y + s * 0.16}, {-s * 0.4, y}}),
                         i == 0 ? color : color.withAlpha(0.55 + 0.15 * (2 - i)));
            }
            break;
        }
    }
}

}  // namespace

void drawToolbarGlyphButton(cg::Context& ctx, cg::Size size, ToolbarGlyph glyph, ControlState state, bool open,
                            ToolbarSide side) {
    // The plate must come first and in the untouched coordinates, because it measures from the
    // picture's corner and the glyph from its centre.
    drawToolbarPlate(ctx, size, state, open, side);
    const StateColors colors = stateColors(state);
    const cg::Color color = state == ControlState::Disabled ? colors.glyph.withAlpha(0.35) : colors.glyph;
    ctx.saveGState();
    ctx.translateCTM(size.width / 2, size.height / 2);
    drawGlyph(ctx, std::min(size.width, size.height) * 0.6, glyph, color);
    ctx.restoreGState();
}

void drawToolbarBackground(cg::Context& ctx, cg::Size size, ToolbarSide side, bool squared) {
    const double r = 10;
    cg::Rect area(0, 0, size.width, size.height);
    // The screen-edge side runs off the screen; only the inner corners show rounded.
    if (side == ToolbarSide::Left) area = {-r, 0, size.width + r, size.height};
    // A right bar 60 wide gets a shape from 0 to 70, a left one from -10 to 60.
    if (side == ToolbarSide::Right) area = {0, 0, size.width + r, size.height};
    fillPathWithVerticalGradient(ctx, roundedRectPath(area, r), area, hexColor(0x3A434C, 0.94),
                                 hexColor(palette::kDark, 0.94));
    if (squared) {
        const double x = side == ToolbarSide::Right ? 0 : size.width - r;
        // This square strip fills in the two inner corners. Its gradient spans the whole bar, not
        // the strip, so the colours match at each height.
        fillPathWithVerticalGradient(ctx, roundedRectPath(cg::Rect(x, 0, r, size.height), 0),
                                     cg::Rect(0, 0, size.width, size.height), hexColor(0x3A434C, 0.94),
                                     hexColor(palette::kDark, 0.94));
    }
}

void drawToolbarTab(cg::Context& ctx, cg::Size size, bool hide, ToolbarSide side, bool highlighted) {
    // A symmetrical bar is treated as a left one here.
    const bool left = side != ToolbarSide::Right;
    const double r = 8;
    if (!hide) {
        // The open tab sticks out of the screen edge on its own.
        const cg::Rect area = left ? cg::Rect(-r, 0, size.width + r, size.height) : cg::Rect(0, 0, size.width + r, size.height);
        fillPath(ctx, roundedRectPath(area, r), highlighted ? hexColor(palette::kAccent) : hexColor(palette::kDark, 0.9));
    } else if (highlighted) {
        fillPath(ctx, roundedRectPath(cg::Rect(0, 0, size.width, size.height).insetBy(3, 3), 6),
                 hexColor(palette::kAccent, 0.5));
    }
    // The chevron points where the bar goes: into the edge to hide, out of it to open.
    const bool pointsLeft = hide == left;
    // For a 40 by 40 tab a is 7.2, so the chevron is 14.4 high and its point lies 3.6 from the
    // centre.
    const double cx = size.width / 2, cy = size.height / 2, a = std::min(size.width, size.height) * 0.18;
    const double d = pointsLeft ? -1 : 1;
    strokePolyline(ctx, {{cx - d * a * 0.5, cy - a}, {cx + d * a * 0.5, cy}, {cx - d * a * 0.5, cy + a}}, 2.5,
                   cg::Color::gray(1));
}

}  // namespace resources
