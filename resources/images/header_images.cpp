/*
 * Composes the header's buttons from the shared icon plate, toolbar glyph and stylus glyph, adding
 * brackets, a warning badge or a dark plate where needed. Plates go down first, since the glyphs
 * are painted over them.
 */
#include "resources/images/header_images.h"

#include <algorithm>
#include <numbers>

#include "resources/images/icon_images.h"
#include "resources/images/paint.h"
#include "resources/images/toolbar_images.h"

namespace resources {

namespace {

// The full-screen strip's buttons sit on the drawing itself, so each carries a dark plate of its own to show
// on white paper.
void drawStripPlate(cg::Context& ctx, cg::Size size) {
    const cg::Rect plate = cg::Rect(0, 0, size.width, size.height).insetBy(4, 4);
    fillPath(ctx, roundedRectPath(plate, 6), hexColor(palette::kPanelEdge, 0.85));
}

}  // namespace

void drawFullScreenButton(cg::Context& ctx, cg::Size size, ControlState state, bool enter) {
    // The dark plate is inset 4 points and the state plate 2, so a pressed plate painted
    // afterwards covers it.
    if (!enter) drawStripPlate(ctx, size);
    drawIconPlate(ctx, size, state);
    const double s = std::min(size.width, size.height) * 0.26;
    const double cx = size.width / 2, cy = size.height / 2;
    const double arm = s * 0.6;
    const double line = std::max(2.0, s * 0.2);
    const cg::Color color = stateColors(state).glyph;
    for (double dx : {-1.0, 1.0}) {
        for (double dy : {-1.0, 1.0}) {
            // The corner point, and its arms running back towards the centre (enter) or away from it.
            const double px = cx + dx * (enter ? s : s * 0.35), py = cy + dy * (enter ? s : s * 0.35);
            // The arms' sign tells the two icons apart. At 100 points `s` is 26: entering puts
            // corners 26 from the centre with arms back to 10.4, restoring puts them at 9.1 with
            // arms out to 24.7.
            const double ax = enter ? -dx * arm : dx * arm, ay = enter ? -dy * arm : dy * arm;
            strokePolyline(ctx, {{px + ax, py}, {px, py}, {px, py + ay}}, line, color);
        }
    }
}

void drawFullScreenStripButton(cg::Context& ctx, cg::Size size, ToolbarGlyph glyph, ControlState state) {
    drawStripPlate(ctx, size);
    drawToolbarGlyphButton(ctx, size, glyph, state, false, ToolbarSide::Symmetrical);
}

void drawHeaderStylusButton(cg::Context& ctx, cg::Size size, StylusButtonLook look, ControlState state) {
    drawIconPlate(ctx, size, state);
    const double side = std::min(size.width, size.height) * 0.8;
    ctx.saveGState();
    ctx.translateCTM((size.width - side) / 2, (size.height - side) / 2);
    // drawStylusStatus takes no state, so the dimming goes through the context's alpha.
    if (state == ControlState::Disabled) ctx.setAlpha(0.4);
    drawStylusStatus(ctx, {side, side}, look == StylusButtonLook::Connected);
    // Restoring here gives the badge full opacity and the untranslated coordinates its centre is
    // worked out in.
    ctx.restoreGState();
    if (look != StylusButtonLook::Alert) return;
    const double r = std::min(size.width, size.height) * 0.15;
    const cg::Point c{size.width / 2 + side * 0.32, size.height / 2 + side * 0.28};
    fillPath(ctx, polygonPath({{c.x, c.y - r}, {c.x + r, c.y + r * 0.8}, {c.x - r, c.y + r * 0.8}}), hexColor(0xF2B705));
    strokePolyline(ctx, {{c.x, c.y - r * 0.45}, {c.x, c.y + r * 0.2}}, std::max(1.2, r * 0.22), hexColor(0x262626));
}

void drawStylusConnectingIndicator(cg::Context& ctx, cg::Size size) {
    const double s = std::min(size.width, size.height);
    const cg::Rect ring = cg::Rect((size.width - s) / 2, (size.height - s) / 2, s, s).insetBy(s * 0.12, s * 0.12);
    // A radius of half the width turns the rounded rectangle into a circle: at 50 points the ring
    // is 38 across and 3 thick.
    strokePath(ctx, roundedRectPath(ring, ring.width() / 2), std::max(2.0, s * 0.06), hexColor(palette::kAccent));
}

}  // namespace resources
