/*
 * Draws small icons, most of them from fractions of the given size with a minimum line width so
 * they survive small sizes. The back and eyedropper buttons lay a glyph in the state's colour over
 * the shared icon plate. The tilted glyphs are described upright around an origin and turned by
 * the context, inside a saved graphics state so that what follows is not turned too. Other icons
 * take a colour from the caller or use fixed ones.
 */
#include "resources/images/icon_images.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "resources/images/paint.h"

namespace resources {

void drawIconPlate(cg::Context& ctx, cg::Size size, ControlState state) {
    const StateColors colors = stateColors(state);
    const cg::Rect plate = cg::Rect(0, 0, size.width, size.height).insetBy(2, 2);
    // Normal and disabled draw no plate, so the surface behind the icon shows.
    if (state == ControlState::Highlighted || state == ControlState::Selected) {
        fillPathWithVerticalGradient(ctx, roundedRectPath(plate, 6), plate, colors.fillTop, colors.fillBottom);
    } else if (state == ControlState::Focused) {
        // The ring is centred 3 points in and 2 wide, so it covers 2 to 4 and stays within the
        // plate's bounds.
        strokePath(ctx, roundedRectPath(plate.insetBy(1, 1), 5), 2, hexColor(palette::kAccent));
    }
}

void drawNodeArrow(cg::Context& ctx, cg::Size size, ArrowDirection direction) {
    const double w = size.width, h = size.height;
    std::vector<cg::Point> points;
    switch (direction) {
        // The tips and corners keep 2 to 4 points from the border, which leaves room for the
        // outline's outer half of 1.25.
        case ArrowDirection::Up: points = {{w / 2, 3}, {w - 2, h - 4}, {2, h - 4}}; break;
        case ArrowDirection::Down: points = {{2, 4}, {w - 2, 4}, {w / 2, h - 3}}; break;
        case ArrowDirection::Left: points = {{3, h / 2}, {w - 4, 2}, {w - 4, h - 2}}; break;
        case ArrowDirection::Right: points = {{4, 2}, {w - 3, h / 2}, {4, h - 2}}; break;
    }
    const cg::Path arrow = polygonPath(points);
    // The outline goes first: the fill then hides its inner half, leaving a light rim that sets
    // the arrow off from a dark ground.
    strokePath(ctx, arrow, 2.5, cg::Color::gray(1, 0.9));
    fillPath(ctx, arrow, hexColor(palette::kPanelEdge));
}

void drawBackButton(cg::Context& ctx, cg::Size size, ControlState state) {
    drawIconPlate(ctx, size, state);
    const double w = size.width, h = size.height;
    strokePolyline(ctx, {{w * 0.58, h * 0.28}, {w * 0.38, h * 0.5}, {w * 0.58, h * 0.72}}, std::max(2.0, w * 0.08),
                   stateColors(state).glyph);
}

namespace {

// The pipette, tip down-left, in `color`.
void drawEyedropperGlyph(cg::Context& ctx, cg::Size size, const cg::Color& color) {
    const double s = std::min(size.width, size.height);
    ctx.saveGState();
    ctx.translateCTM(size.width / 2, size.height / 2);
    // An eighth of a turn brings the tip from (0, 0.36 s) to about (-0.25 s, 0.25 s), which is
    // down and left with y growing downwards.
    ctx.rotateCTM(std::numbers::pi / 4);
    // The bulb at the top, the collar, then the glass tube tapering to the tip.
    fillPath(ctx, roundedRectPath(cg::Rect(-s * 0.09, -s * 0.36, s * 0.18, s * 0.16), s * 0.08), color);
    // The collar ends at -0.14 of `s`, exactly where the tube begins, and starts at -0.2, where
    // the bulb ends; moving one part means moving its neighbours.
    fillPath(ctx, roundedRectPath(cg::Rect(-s * 0.13, -s * 0.2, s * 0.26, s * 0.06), s * 0.02), color);
    const cg::Path tube = polygonPath({{-s * 0.06, -s * 0.14}, {s * 0.06, -s * 0.14}, {s * 0.04, s * 0.26},
                                       {0, s * 0.36}, {-s * 0.04, s * 0.26}});
    // The tube is stroked, not filled, so it looks hollow beside the solid bulb and collar.
    strokePath(ctx, tube, std::max(1.5, s * 0.04), color);
    ctx.restoreGState();
}

}  // namespace

void drawEyedropperButton(cg::Context& ctx, cg::Size size, ControlState state) {
    drawIconPlate(ctx, size, state);
    drawEyedropperGlyph(ctx, size, stateColors(state).glyph);
}

void drawEyedropperButtonOnPanel(cg::Context& ctx, cg::Size size, ControlState state) {
    // This variant skips the icon plate and stateColors, whose normal glyph is nearly white, and
    // uses dark ink instead. A focused button looks like a normal one here.
    if (state == ControlState::Highlighted) {
        fillPath(ctx, roundedRectPath(cg::Rect(0, 0, size.width, size.height).insetBy(2, 2), 6), hexColor(0xD0D0D0));
    }
    const cg::Color glyph = state == ControlState::Selected   ? hexColor(palette::kAccent)
                            : state == ControlState::Disabled ? hexColor(0x454545, 0.35)
                                                              : hexColor(0x454545);
    drawEyedropperGlyph(ctx, size, glyph);
}

void drawStylusStatus(cg::Context& ctx, cg::Size size, bool connected) {
    const double s = std::min(size.width, size.height);
    const cg::Color body = connected ? cg::Color::gray(1) : cg::Color::gray(0.75);
    ctx.saveGState();
    // The origin lies left of and below the centre, which leaves the upper right free for the
    // waves.
    ctx.translateCTM(size.width * 0.42, size.height * 0.58);
    ctx.rotateCTM(std::numbers::pi / 4);
    // Barrel, then the cone of the nib pointing down-left.
    fillPath(ctx, roundedRectPath(cg::Rect(-s * 0.08, -s * 0.42, s * 0.16, s * 0.56), s * 0.05), body);
    // The nib starts at 0.16 of `s` and the barrel ends at 0.14, so a thin gap separates them.
    fillPath(ctx, polygonPath({{-s * 0.08, s * 0.16}, {s * 0.08, s * 0.16}, {0, s * 0.34}}), body);
    ctx.restoreGState();
    if (connected) {
        const cg::Color wave = hexColor(palette::kAccent);
        const cg::Point c{size.width * 0.62, size.height * 0.38};
        for (double r : {s * 0.16, s * 0.28}) {
            cg::Path arc;
            // A quarter turn from -81 to 9 degrees, which opens up and to the right, away from the
            // stylus.
            arc.addArc(c, r, -std::numbers::pi * 0.45, std::numbers::pi * 0.05, false);
            strokePath(ctx, arc, std::max(1.5, s * 0.06), wave);
        }
    } else {
        strokePolyline(ctx, {{s * 0.18, s * 0.18}, {size.width - s * 0.18, size.height - s * 0.18}},
                       std::max(2.0, s * 0.07), hexColor(0xE0483B));
    }
}

void drawPopoverArrow(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    fillPath(ctx, polygonPath({{0, 0}, {w, 0}, {w / 2, h}}), cg::Color::gray(1));
    // The rim follows the two slanted sides only: the top edge joins the popover's own border.
    ctx.saveGState();
    // Butt caps end the rim at its end points; round or square ones would reach up over the
    // popover's border.
    ctx.setLineCap(cg::LineCap::Butt);
    ctx.setStrokeColor(hexColor(0x9AA3AB));
    ctx.setLineWidth(1);
    ctx.beginPath();
    ctx.moveToPoint(0.5, 0);
    // Stopping short of the tip pulls the stroke's corner back from the image's lower edge.
    ctx.addLineToPoint(w / 2, h - 0.7);
    ctx.addLineToPoint(w - 0.5, 0);
    ctx.strokePath();
    ctx.restoreGState();
}

void drawCloseCross(cg::Context& ctx, cg::Size size, const cg::Color& color) {
    const double w = size.width, h = size.height, inset = std::min(w, h) * 0.2;
    const double width = std::max(1.5, std::min(w, h) * 0.14);
    strokePolyline(ctx, {{inset, inset}, {w - inset, h - inset}}, width, color);
    strokePolyline(ctx, {{w - inset, inset}, {inset, h - inset}}, width, color);
}

void drawCheckMark(cg::Context& ctx, cg::Size size, const cg::Color& color) {
    const double w = size.width, h = size.height;
    strokePolyline(ctx, {{w * 0.12, h * 0.55}, {w * 0.38, h * 0.85}, {w * 0.88, h * 0.15}}, std::min(w, h) * 0.16,
                   color);
}

void drawBatteryOutline(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height, terminal = 4;
    const cg::Color dark = cg::Color::gray(0.19);
    ctx.setStrokeColor(dark);
    ctx.setLineWidth(1.5);
    // The body leaves room for the terminal on the right: at a width of 30 it runs from 1 to 25
    // and the terminal from 26 to 29. The inside is left unpainted.
    ctx.strokeRect({1, 1, w - terminal - 2, h - 2});
    ctx.setFillColor(dark);
    ctx.fillRect({w - terminal, h * 0.3, terminal - 1, h * 0.4});
}

void drawWarningSign(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    ctx.setFillColor(cg::Color::rgb(0.96, 0.62, 0.1));
    ctx.moveToPoint(w / 2, 1);
    ctx.addLineToPoint(w - 1, h - 1);
    ctx.addLineToPoint(1, h - 1);
    ctx.closePath();
    ctx.fillPath();
    const double bar = std::max(1.5, w * 0.12);
    ctx.setFillColor(cg::Color::gray(1));
    // The exclamation mark's bar ends at 0.68 of the height and its dot starts at 0.75: on a
    // 40-point square that is 14 to 27.2, then 30 to 34.8.
    ctx.fillRect({w / 2 - bar / 2, h * 0.35, bar, h * 0.33});
    ctx.fillRect({w / 2 - bar / 2, h * 0.75, bar, bar});
}

void drawFlipIcon(cg::Context& ctx, cg::Size size, bool horizontal) {
    const double w = size.width, h = size.height;
    // Drawn for the horizontal flip; the vertical one is the same turned a quarter.
    auto at = [&](double x, double y) { return horizontal ? cg::Point{x * w, y * h} : cg::Point{y * w, x * h}; };
    const cg::Color dark = cg::Color::gray(0.25);
    ctx.setFillColor(dark);
    for (const double side : {-1.0, 1.0}) {
        // The triangles face each other across the axis. On a 50-point square the first has its
        // tip at (21, 25) and its base at x 4 from y 9 to 41.
        const cg::Point tip = at(0.5 + side * 0.08, 0.5), a = at(0.5 + side * 0.42, 0.18), b = at(0.5 + side * 0.42, 0.82);
        ctx.moveToPoint(tip.x, tip.y);
        ctx.addLineToPoint(a.x, a.y);
        ctx.addLineToPoint(b.x, b.y);
        ctx.closePath();
        // The first half is solid and its mirror image hollow; turned for the vertical flip, the
        // solid one is on top.
        if (side < 0) {
            ctx.fillPath();
        } else {
            ctx.setStrokeColor(dark);
            ctx.setLineWidth(std::max(1.0, std::min(w, h) * 0.06));
            ctx.strokePath();
        }
    }
    // Set after the loop so that the hollow triangle keeps a solid outline. The axis reuses the
    // stroke colour the loop left behind.
    ctx.setLineDash(0, {2, 2});
    ctx.setLineWidth(1);
    const cg::Point top = at(0.5, 0.05), bottom = at(0.5, 0.95);
    ctx.moveToPoint(top.x, top.y);
    ctx.addLineToPoint(bottom.x, bottom.y);
    ctx.strokePath();
    // An empty pattern brings back solid lines; without a saved state to restore, later strokes
    // would otherwise come out dashed.
    ctx.setLineDash(0, {});
}

}  // namespace resources
