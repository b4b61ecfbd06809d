#include "resources/images/tool_images.h"

#include <algorithm>
#include <numbers>

#include "resources/images/paint.h"

namespace resources {

namespace {

// Each glyph is drawn in a square of side s centred on the origin, slanted like a tool in a right hand.
void drawGlyph(cg::Context& ctx, double s, ToolGlyph glyph, const cg::Color& color) {
    ctx.saveGState();
    if (glyph != ToolGlyph::Fill) ctx.rotateCTM(std::numbers::pi / 4);
    switch (glyph) {
        case ToolGlyph::Pencil: {
            // A hexagonal shaft with a sharpened cone and a lead tip.
            fillPath(ctx, polygonPath({{-s * 0.08, -s * 0.42}, {s * 0.08, -s * 0.42}, {s * 0.08, s * 0.16},
                                       {0, s * 0.42}, {-s * 0.08, s * 0.16}}),
                     color);
            break;
        }
        case ToolGlyph::Brush: {
            // A thin handle, a ferrule and a round tuft.
            fillPath(ctx, roundedRectPath(cg::Rect(-s * 0.04, -s * 0.44, s * 0.08, s * 0.42), s * 0.04), color);
            fillPath(ctx, cg::Path(roundedRectPath(cg::Rect(-s * 0.08, -s * 0.04, s * 0.16, s * 0.1), s * 0.02)),
                     color);
            fillPath(ctx, polygonPath({{-s * 0.1, s * 0.08}, {s * 0.1, s * 0.08}, {s * 0.06, s * 0.3},
                                       {0, s * 0.44}, {-s * 0.06, s * 0.3}}),
                     color);
            break;
        }
        case ToolGlyph::Marker: {
            // A thick barrel and a chisel tip.
            fillPath(ctx, roundedRectPath(cg::Rect(-s * 0.13, -s * 0.42, s * 0.26, s * 0.56), s * 0.05), color);
            fillPath(ctx, polygonPath({{-s * 0.08, s * 0.16}, {s * 0.08, s * 0.16}, {s * 0.08, s * 0.34},
                                       {-s * 0.08, s * 0.42}}),
                     color);
            break;
        }
        case ToolGlyph::Pen: {
            // A slim barrel and a split nib.
            fillPath(ctx, roundedRectPath(cg::Rect(-s * 0.07, -s * 0.44, s * 0.14, s * 0.5), s * 0.07), color);
            fillPath(ctx, polygonPath({{-s * 0.1, s * 0.08}, {s * 0.1, s * 0.08}, {s * 0.02, s * 0.44},
                                       {-s * 0.02, s * 0.44}}),
                     color);
            break;
        }
        case ToolGlyph::Fill: {
            // A tipped bucket with a drop falling from its lip.
            ctx.rotateCTM(-std::numbers::pi / 8);
            fillPath(ctx, polygonPath({{-s * 0.3, -s * 0.2}, {s * 0.2, -s * 0.2}, {s * 0.14, s * 0.3},
                                       {-s * 0.24, s * 0.3}}),
                     color);
            strokePolyline(ctx, {{-s * 0.26, -s * 0.2}, {-s * 0.05, -s * 0.42}, {s * 0.16, -s * 0.2}},
                           std::max(1.0, s * 0.05), color);
            ctx.restoreGState();
            ctx.saveGState();
            cg::Path drop;
            drop.addEllipseInRect(cg::Rect(s * 0.24, s * 0.12, s * 0.14, s * 0.2));
            fillPath(ctx, drop, color);
            break;
        }
        case ToolGlyph::Eraser: {
            // A block with a lighter sleeve around its upper half, worn at the rubbing end.
            fillPath(ctx, roundedRectPath(cg::Rect(-s * 0.14, -s * 0.4, s * 0.28, s * 0.38), s * 0.04), color);
            strokePath(ctx, roundedRectPath(cg::Rect(-s * 0.12, s * 0.02, s * 0.24, s * 0.36), s * 0.05),
                       std::max(1.0, s * 0.05), color);
            break;
        }
    }
    ctx.restoreGState();
}

}  // namespace

void drawToolIcon(cg::Context& ctx, cg::Size size, ToolGlyph glyph) {
    const double s = std::min(size.width, size.height);
    ctx.saveGState();
    ctx.translateCTM(size.width / 2, size.height / 2);
    drawGlyph(ctx, s * 0.9, glyph, cg::Color::gray(1));
    ctx.restoreGState();
}

void drawToolbarPlate(cg::Context& ctx, cg::Size size, ControlState state, bool open, ToolbarSide side) {
    const StateColors colors = stateColors(state);
    const cg::Rect plate = cg::Rect(0, 0, size.width, size.height).insetBy(3, 3);
    if (state != ControlState::Normal || open) {
        cg::Rect area = plate;
        // Open: the plate reaches the edge where the strip comes out, so the two read as one piece.
        if (open && side == ToolbarSide::Left) area = {plate.minX(), plate.minY(), size.width - plate.minX() + 8, plate.height()};
        if (open && side == ToolbarSide::Right) area = {-8, plate.minY(), plate.maxX() + 8, plate.height()};
        const cg::Color top = open && state == ControlState::Normal ? hexColor(palette::kDark, 0.8) : colors.fillTop;
        const cg::Color bottom = open && state == ControlState::Normal ? hexColor(palette::kDark, 0.8) : colors.fillBottom;
        fillPathWithVerticalGradient(ctx, roundedRectPath(area, 6), area, top, bottom);
    }
    // The sided pictures mark the edge away from the toolbar, where the strip comes out.
    if (side != ToolbarSide::Symmetrical) {
        const double x = side == ToolbarSide::Left ? size.width - 1.5 : 1.5;
        strokePolyline(ctx, {{x, size.height * 0.3}, {x, size.height * 0.7}}, 2, hexColor(palette::kAccent, 0.8));
    }
}

void drawToolbarToolButton(cg::Context& ctx, cg::Size size, ToolGlyph glyph, ControlState state, bool open,
                           ToolbarSide side) {
    const StateColors colors = stateColors(state);
    drawToolbarPlate(ctx, size, state, open, side);
    ctx.saveGState();
    ctx.translateCTM(size.width / 2, size.height / 2);
    drawGlyph(ctx, std::min(size.width, size.height) * 0.62, glyph, colors.glyph);
    ctx.restoreGState();
}

}  // namespace resources
