/*
 * Draws the small pictures of the layers panel straight into a caller's context, building paths
 * and handing them to the fill and stroke helpers of paint.h. The glyphs sit around the middle of
 * the given size with offsets in fixed points, so a larger size adds room around them instead of
 * enlarging them. The checker, the opacity handle's ring and the row plate follow the size
 * instead. Nothing is kept between calls, and within a picture later shapes cover earlier ones.
 */
#include "resources/images/layers_panel_images.h"

#include "resources/images/paint.h"

namespace resources {

namespace {

// States other than highlighted and disabled share the plain dark ink; disabled is that same ink
// at a quarter of its opacity.
cg::Color glyphColor(ControlState state) {
    switch (state) {
        case ControlState::Highlighted: return hexColor(palette::kAccent);
        case ControlState::Disabled: return hexColor(0x262626, 0.25);
        default: return hexColor(0x262626);
    }
}

// A layer sheet seen at a slant, its top-left corner at (x, y).
cg::Path sheet(double x, double y, double w, double h) {
    // The point (x, y) is the corner of the bounding box, and the top edge starts 0.3 w to its
    // right. With w = 22 the top edge runs from x + 6.6 to x + 22 and the bottom edge from x to x
    // + 15.4.
    return polygonPath({{x + w * 0.3, y}, {x + w, y}, {x + w * 0.7, y + h}, {x, y + h}});
}

}  // namespace

void drawLayersHeaderButton(cg::Context& ctx, cg::Size size, LayersHeaderGlyph glyph, ControlState state) {
    const cg::Color ink = glyphColor(state);
    const double cx = size.width / 2, cy = size.height / 2;
    const double w = 22, h = 10;
    switch (glyph) {
        case LayersHeaderGlyph::Add:
            strokePath(ctx, sheet(cx - w / 2, cy - 1, w, h), 2, ink);
            strokePolyline(ctx, {{cx, cy - 14}, {cx, cy - 4}}, 2.5, ink);
            strokePolyline(ctx, {{cx - 5, cy - 9}, {cx + 5, cy - 9}}, 2.5, ink);
            break;
        case LayersHeaderGlyph::Duplicate:
            strokePath(ctx, sheet(cx - w / 2, cy - 8, w, h), 2, ink);
            // The outlined sheet ends at cy + 2 and this one starts at cy + 1, so it is filled
            // second to cover the overlap and read as the nearer sheet.
            fillPath(ctx, sheet(cx - w / 2, cy + 1, w, h), ink);
            break;
        case LayersHeaderGlyph::Delete: {
            // A waste bin.
            const cg::Rect body{cx - 7, cy - 6, 14, 16};
            strokePath(ctx, roundedRectPath(body, 2), 2, ink);
            strokePolyline(ctx, {{cx - 10, cy - 9}, {cx + 10, cy - 9}}, 2, ink);
            strokePolyline(ctx, {{cx - 3, cy - 12}, {cx + 3, cy - 12}}, 2, ink);
            for (double x : {cx - 3.0, cx + 3.0}) strokePolyline(ctx, {{x, cy - 2}, {x, cy + 6}}, 1.5, ink);
            break;
        }
        case LayersHeaderGlyph::Merge:
            strokePath(ctx, sheet(cx - w / 2, cy - 11, w, h), 2, ink);
            fillPath(ctx, sheet(cx - w / 2, cy + 4, w, h), ink);
            // The sheets leave a gap from cy - 1 to cy + 4. The arrow's tip at cy + 3 plus its
            // round cap of 1 point just meets the lower sheet.
            strokePolyline(ctx, {{cx, cy - 3}, {cx, cy + 3}}, 2, ink);
            strokePolyline(ctx, {{cx - 3, cy}, {cx, cy + 3}, {cx + 3, cy}}, 2, ink);
            break;
        case LayersHeaderGlyph::Operations:
            for (double dx : {-8.0, 0.0, 8.0}) {
                cg::Path dot;
                dot.addEllipseInRect({cx + dx - 2.5, cy - 2.5, 5, 5});
                fillPath(ctx, dot, ink);
            }
            break;
    }
}

void drawLayersVisibility(cg::Context& ctx, cg::Size size, bool visible) {
    const double cx = size.width / 2, cy = size.height / 2;
    const cg::Color ink = visible ? hexColor(0x262626) : hexColor(0x262626, 0.35);
    cg::Path eye;
    eye.moveToPoint({cx - 11, cy});
    // A quadratic curve rises only half way to its control point, so the lids reach 4.5 points
    // from the centre, not 9. The pupil's radius of 3.5 fits between them.
    eye.addQuadCurveToPoint({cx, cy - 9}, {cx + 11, cy});
    eye.addQuadCurveToPoint({cx, cy + 9}, {cx - 11, cy});
    eye.closeSubpath();
    strokePath(ctx, eye, 1.8, ink);
    if (visible) {
        cg::Path pupil;
        pupil.addEllipseInRect({cx - 3.5, cy - 3.5, 7, 7});
        fillPath(ctx, pupil, ink);
    } else {
        strokePolyline(ctx, {{cx - 9, cy + 7}, {cx + 9, cy - 7}}, 1.8, ink);
    }
}

void drawLayersOpacityHandle(cg::Context& ctx, cg::Size size) {
    cg::Path ring;
    // The inset of 2 leaves room for the stroke, whose outer half takes 1 point. The white fill
    // comes first so that it does not hide the stroke's inner half.
    ring.addEllipseInRect({2, 2, size.width - 4, size.height - 4});
    fillPath(ctx, ring, cg::Color::gray(1));
    strokePath(ctx, ring, 2, hexColor(palette::kPanelEdge));
    cg::Path core;
    core.addEllipseInRect({size.width / 2 - 3, size.height / 2 - 3, 6, 6});
    fillPath(ctx, core, hexColor(palette::kAccent));
}

void drawLayersChecker(cg::Context& ctx, cg::Size size) {
    const double cell = 6;
    for (int row = 0; row * cell < size.height; ++row) {
        // Cells are whole, so the last ones can pass the edge: a width of 20 gives columns at 0,
        // 6, 12 and 18, the last ending at 24. Nothing here clips them.
        for (int col = 0; col * cell < size.width; ++col) {
            cg::Path square;
            square.addRect({col * cell, row * cell, cell, cell});
            fillPath(ctx, square, (row + col) % 2 ? cg::Color::gray(0.8) : cg::Color::gray(1));
        }
    }
}

void drawLayersCamera(cg::Context& ctx, cg::Size size) {
    const double cx = size.width / 2, cy = size.height / 2;
    const cg::Color ink = hexColor(0x262626);
    fillPath(ctx, roundedRectPath({cx - 10, cy - 6, 20, 14}, 3), ink);
    fillPath(ctx, roundedRectPath({cx - 4, cy - 9, 8, 4}, 1), ink);
    cg::Path lens;
    lens.addEllipseInRect({cx - 4, cy - 3, 8, 8});
    fillPath(ctx, lens, cg::Color::gray(1));
}

void drawLayersPhoto(cg::Context& ctx, cg::Size size) {
    const double cx = size.width / 2, cy = size.height / 2;
    const cg::Color ink = hexColor(0x262626, 0.6);
    strokePath(ctx, roundedRectPath({cx - 11, cy - 9, 22, 18}, 2), 1.8, ink);
    fillPath(ctx, polygonPath({{cx - 9, cy + 7}, {cx - 3, cy - 1}, {cx + 1, cy + 4}, {cx + 4, cy + 1}, {cx + 9, cy + 7}}), ink);
}

void drawLayersRowButton(cg::Context& ctx, cg::Size size, int kind) {
    const cg::Color fill = kind == 1 ? hexColor(0xD0342C) : kind == 2 ? hexColor(palette::kAccent) : cg::Color::gray(0.97);
    // Half a point of inset keeps the 1 point edge wholly inside the size, covering 0 to 1 on the
    // left and top.
    const cg::Path plate = roundedRectPath({0.5, 0.5, size.width - 1, size.height - 1}, 2);
    fillPath(ctx, plate, fill);
    strokePath(ctx, plate, 1, kind == 0 ? cg::Color::gray(0.7) : fill);
}

}  // namespace resources
