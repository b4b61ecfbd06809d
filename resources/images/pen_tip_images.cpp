/*
 * Draws white glyphs, grey round buttons and a chequered ground straight into the context it is
 * given, in a space whose origin is the top left corner. Two private helpers hold the dots and the
 * half disc with their colour left open, so the plain glyphs and the disabled buttons share one
 * geometry. The disabled button shifts the origin before it calls them, and code that moves the
 * origin or clips restores the state afterwards.
 */
#include "resources/images/pen_tip_images.h"

#include <algorithm>

#include "resources/images/icon_images.h"
#include "resources/images/paint.h"

namespace resources {

namespace {

// Positions and radii scale with the shorter side; only the vertical centre uses the real height.
// At 50 by 50 the dots are centred at x 10, 21 and 36 with radii 3, 5 and 7.5, which leaves gaps
// of 3 and 2.5 between them.
void drawSizeDots(cg::Context& ctx, cg::Size size, const cg::Color& color) {
    const double s = std::min(size.width, size.height);
    const double radii[3] = {s * 0.06, s * 0.1, s * 0.15};
    const double xs[3] = {s * 0.2, s * 0.42, s * 0.72};
    for (int i = 0; i < 3; ++i) {
        cg::Path dot;
        dot.addEllipseInRect(cg::Rect(xs[i] - radii[i], size.height / 2 - radii[i], 2 * radii[i], 2 * radii[i]));
        fillPath(ctx, dot, color);
    }
}

void drawHalfDisc(cg::Context& ctx, cg::Size size, const cg::Color& color) {
    const double s = std::min(size.width, size.height);
    const cg::Rect disc(size.width / 2 - s * 0.3, size.height / 2 - s * 0.3, s * 0.6, s * 0.6);
    cg::Path ring;
    ring.addEllipseInRect(disc);
    strokePath(ctx, ring, std::max(1.0, s * 0.05), color);
    ctx.saveGState();
    // The clip keeps only the right half of the next fill. The ring was stroked before it, so its
    // outline stays whole on the left.
    ctx.clipToRect(cg::Rect(size.width / 2, 0, size.width / 2, size.height));
    fillPath(ctx, ring, color);
    ctx.restoreGState();
}

}  // namespace

void drawSizeGlyph(cg::Context& ctx, cg::Size size) { drawSizeDots(ctx, size, cg::Color::gray(1)); }

void drawOpacityGlyph(cg::Context& ctx, cg::Size size) { drawHalfDisc(ctx, size, cg::Color::gray(1)); }

void drawPenTipDisabledButton(cg::Context& ctx, cg::Size size, PenTipButton button) {
    const cg::Rect outer(0, 0, size.width, size.height);
    cg::Path rim;
    rim.addEllipseInRect(outer);
    fillPath(ctx, rim, hexColor(0x7a7a7a));
    cg::Path face;
    face.addEllipseInRect(outer.insetBy(size.width / 16, size.height / 16));
    fillPath(ctx, face, hexColor(0x9a9a9a));
    // An 80-point button gets a 50-point glyph box, moved in by 15 on both axes. The helpers draw
    // from the origin, hence the translation.
    const cg::Size glyph{size.width * 0.625, size.height * 0.625};
    ctx.saveGState();
    ctx.translateCTM((size.width - glyph.width) / 2, (size.height - glyph.height) / 2);
    const cg::Color faded = cg::Color::gray(1, 0.45);
    switch (button) {
        case PenTipButton::Color: {
            cg::Path swatch;
            swatch.addEllipseInRect(cg::Rect(glyph.width * 0.15, glyph.height * 0.15, glyph.width * 0.7,
                                             glyph.height * 0.7));
            fillPath(ctx, swatch, faded);
            break;
        }
        case PenTipButton::Size: drawSizeDots(ctx, glyph, faded); break;
        case PenTipButton::Opacity: drawHalfDisc(ctx, glyph, faded); break;
    }
    // The stroke across is given in whole-button coordinates, so the glyph's offset has to be gone
    // first.
    ctx.restoreGState();
    // A stroke across says the button has nothing to offer.
    strokePolyline(ctx, {{size.width * 0.28, size.height * 0.72}, {size.width * 0.72, size.height * 0.28}},
                   std::max(1.0, size.width / 20), cg::Color::gray(1, 0.7));
}

void drawPenTipEyedropperButton(cg::Context& ctx, cg::Size size, ControlState state) {
    if (state == ControlState::Highlighted) {
        fillPath(ctx, roundedRectPath(cg::Rect(0, 0, size.width, size.height), 3), hexColor(0xdddddd));
    }
    const double side = std::min(size.width, size.height);
    ctx.saveGState();
    ctx.translateCTM((size.width - side) / 2, (size.height - side) / 2);
    // Normal is passed in either state because the highlight plate is already drawn. In a 75 by 40
    // tile the glyph's square is 40 wide and starts at x 17.5.
    drawEyedropperButton(ctx, {side, side}, ControlState::Normal);
    ctx.restoreGState();
}

void drawOpacityPattern(cg::Context& ctx, cg::Size size) {
    const double square = 7.5;
    ctx.setFillColor(hexColor(0x343434));
    ctx.fillRect(cg::Rect(0, 0, size.width, size.height));
    ctx.setFillColor(hexColor(0x8c8c8c));
    for (int row = 0; row * square < size.height; ++row) {
        // Odd rows start one square in, which staggers the lighter squares.
        for (int col = row % 2; col * square < size.width; col += 2) {
            ctx.fillRect(cg::Rect(col * square, row * square, square, square));
        }
    }
}

}  // namespace resources
