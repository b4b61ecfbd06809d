/*
 * Draws an organizer button in two layers: the plate for its state, then one glyph in that state's
 * glyph colour. The glyph helpers share one scheme: a centre, a reference length that their
 * offsets are fractions of, a line width and a colour. Glyphs therefore scale with the button,
 * while the line width is worked out once by the entry function and varied slightly by some
 * helpers. With y going down, negative vertical offsets lie above the centre.
 */
#include "resources/images/organizer_images.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "resources/images/icon_images.h"
#include "resources/images/paint.h"

namespace resources {

namespace {

// Eight spokes, 45 degrees apart, run from 0.22 s to 0.32 s. They start just inside the ring's
// radius of 0.23 s so that teeth and ring join without a gap: for s = 40 the teeth span 8.8 to
// 12.8 and the ring lies at 9.2.
void drawGear(cg::Context& ctx, cg::Point c, double s, double line, const cg::Color& color) {
    const double pi = std::numbers::pi;
    for (int i = 0; i < 8; ++i) {
        const double a = i * pi / 4;
        strokePolyline(ctx, {{c.x + std::cos(a) * s * 0.22, c.y + std::sin(a) * s * 0.22},
                             {c.x + std::cos(a) * s * 0.32, c.y + std::sin(a) * s * 0.32}},
                       line * 1.6, color);
    }
    cg::Path ring;
    ring.addEllipseInRect({c.x - s * 0.23, c.y - s * 0.23, s * 0.46, s * 0.46});
    strokePath(ctx, ring, line, color);
    cg::Path hub;
    hub.addEllipseInRect({c.x - s * 0.08, c.y - s * 0.08, s * 0.16, s * 0.16});
    strokePath(ctx, hub, line, color);
}

void drawBin(cg::Context& ctx, cg::Point c, double s, double line, const cg::Color& color) {
    strokePolyline(ctx, {{c.x - s * 0.28, c.y - s * 0.2}, {c.x + s * 0.28, c.y - s * 0.2}}, line, color);
    strokePolyline(ctx, {{c.x - s * 0.08, c.y - s * 0.2}, {c.x - s * 0.08, c.y - s * 0.28},
                         {c.x + s * 0.08, c.y - s * 0.28}, {c.x + s * 0.08, c.y - s * 0.2}},
                   line, color);
    // The body's closed top edge lies on the lid's line at -0.2 s, so the two must move together.
    // The sides narrow from 0.4 s across at the top to 0.32 s at the bottom.
    strokePath(ctx, polygonPath({{c.x - s * 0.2, c.y - s * 0.2}, {c.x - s * 0.16, c.y + s * 0.3},
                                 {c.x + s * 0.16, c.y + s * 0.3}, {c.x + s * 0.2, c.y - s * 0.2}}),
               line, color);
    for (double dx : {-0.07, 0.07}) {
        strokePolyline(ctx, {{c.x + s * dx, c.y - s * 0.1}, {c.x + s * dx, c.y + s * 0.2}}, line * 0.8, color);
    }
}

void drawPages(cg::Context& ctx, cg::Point c, double s, double line, const cg::Color& color) {
    // The two pages are offset by 0.18 s across and 0.14 s down, and together span 0.26 s either
    // side of the centre and 0.28 s above and below it. Changing one page alone would put the pair
    // off centre.
    strokePath(ctx, roundedRectPath({c.x - s * 0.26, c.y - s * 0.28, s * 0.34, s * 0.42}, s * 0.03), line, color);
    strokePath(ctx, roundedRectPath({c.x - s * 0.08, c.y - s * 0.14, s * 0.34, s * 0.42}, s * 0.03), line, color);
}

void drawShare(cg::Context& ctx, cg::Point c, double s, double line, const cg::Color& color) {
    // The tray is an open line whose top edge has a gap from -0.12 s to 0.12 s, which the arrow's
    // shaft passes through.
    strokePolyline(ctx, {{c.x - s * 0.12, c.y - s * 0.06}, {c.x - s * 0.26, c.y - s * 0.06},
                         {c.x - s * 0.26, c.y + s * 0.3}, {c.x + s * 0.26, c.y + s * 0.3},
                         {c.x + s * 0.26, c.y - s * 0.06}, {c.x + s * 0.12, c.y - s * 0.06}},
                   line, color);
    strokePolyline(ctx, {{c.x, c.y + s * 0.12}, {c.x, c.y - s * 0.3}}, line, color);
    strokePolyline(ctx, {{c.x - s * 0.1, c.y - s * 0.2}, {c.x, c.y - s * 0.3}, {c.x + s * 0.1, c.y - s * 0.2}}, line,
                   color);
}

void drawChevron(cg::Context& ctx, cg::Point c, double s, double line, const cg::Color& color, bool left) {
    // The sign mirrors the shape about the centre. For s = 40 the left arrow has its arms at +3.2
    // and its tip at -4, and the right one has -3.2 and +4.
    const double d = left ? 1 : -1;
    strokePolyline(ctx, {{c.x + d * s * 0.08, c.y - s * 0.18}, {c.x - d * s * 0.1, c.y}, {c.x + d * s * 0.08, c.y + s * 0.18}},
                   line * 1.3, color);
}

// Here r is half an arm's full length, so the new page's 0.11 s gives a plus 0.22 s wide inside a
// page 0.4 s wide.
void drawPlus(cg::Context& ctx, cg::Point c, double r, double line, const cg::Color& color) {
    strokePolyline(ctx, {{c.x - r, c.y}, {c.x + r, c.y}}, line, color);
    strokePolyline(ctx, {{c.x, c.y - r}, {c.x, c.y + r}}, line, color);
}

void drawNewPage(cg::Context& ctx, cg::Point c, double s, double line, const cg::Color& color) {
    strokePath(ctx, roundedRectPath({c.x - s * 0.2, c.y - s * 0.3, s * 0.4, s * 0.6}, s * 0.03), line, color);
    drawPlus(ctx, c, s * 0.11, line, color);
}

void drawPicture(cg::Context& ctx, cg::Point c, double s, double line, const cg::Color& color) {
    const cg::Rect frame{c.x - s * 0.32, c.y - s * 0.24, s * 0.64, s * 0.48};
    strokePath(ctx, roundedRectPath(frame, s * 0.03), line, color);
    strokePolyline(ctx, {{frame.minX() + s * 0.04, frame.maxY() - s * 0.06}, {c.x - s * 0.08, c.y - s * 0.02},
                         {c.x + s * 0.04, c.y + s * 0.1}, {c.x + s * 0.14, c.y + s * 0.02},
                         {frame.maxX() - s * 0.04, frame.maxY() - s * 0.06}},
                   line, color);
    cg::Path sun;
    sun.addEllipseInRect({c.x + s * 0.1, c.y - s * 0.17, s * 0.1, s * 0.1});
    strokePath(ctx, sun, line * 0.8, color);
}

}  // namespace

void drawOrganizerButton(cg::Context& ctx, cg::Size size, OrganizerGlyph glyph, ControlState state) {
    drawIconPlate(ctx, size, state);
    // The shorter side sets the scale, so the glyph keeps its proportions on an oblong button: 60
    // by 40 gives s = 40, centred at (30, 20).
    const double s = std::min(size.width, size.height);
    const cg::Point c{size.width / 2, size.height / 2};
    const cg::Color color = stateColors(state).glyph;
    // The floor of 1.5 keeps lines visible on small buttons and applies below s = 30: s = 24 would
    // give 1.2 and gets 1.5, while s = 40 gives 2.
    const double line = std::max(1.5, s * 0.05);
    switch (glyph) {
        case OrganizerGlyph::Settings: drawGear(ctx, c, s, line, color); break;
        case OrganizerGlyph::Delete: drawBin(ctx, c, s, line, color); break;
        case OrganizerGlyph::Duplicate: drawPages(ctx, c, s, line, color); break;
        case OrganizerGlyph::Share: drawShare(ctx, c, s, line, color); break;
        case OrganizerGlyph::ArrowLeft: drawChevron(ctx, c, s, line, color, true); break;
        case OrganizerGlyph::ArrowRight: drawChevron(ctx, c, s, line, color, false); break;
        // Only the shape shrinks to nine tenths here; the line width still comes from the full s,
        // so it matches the other glyphs.
        case OrganizerGlyph::NewItem: drawNewPage(ctx, c, s * 0.9, line, color); break;
        case OrganizerGlyph::Import: drawPicture(ctx, c, s * 0.9, line, color); break;
    }
}

}  // namespace resources
