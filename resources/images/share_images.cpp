/*
 * Draws a tray with an arrow rising out of it, either as thin dark lines alone or as thicker white
 * lines on a dark plate; one set of fractions places the glyph in both looks.
 */
#include "resources/images/share_images.h"

#include <algorithm>

#include "resources/images/paint.h"

namespace resources {

void drawOpenInIcon(cg::Context& ctx, cg::Size size, bool flat) {
    const double w = size.width, h = size.height, unit = std::min(w, h);
    if (!flat) fillPath(ctx, roundedRectPath(cg::Rect(0, 0, w, h).insetBy(2, 2), unit * 0.18), cg::Color::gray(0.25));
    const cg::Color ink = flat ? cg::Color::gray(0.2) : cg::Color::gray(1);
    // A 60-point icon gets lines of 2.7 when flat and 4.8 on the plate.
    const double line = unit * (flat ? 0.045 : 0.08);
    // The tray.
    strokePolyline(ctx, {{w * 0.36, h * 0.42}, {w * 0.22, h * 0.42}, {w * 0.22, h * 0.8}, {w * 0.78, h * 0.8},
                         {w * 0.78, h * 0.42}, {w * 0.64, h * 0.42}},
                   line, ink);
    // The arrow leaving it.
    strokePolyline(ctx, {{w * 0.5, h * 0.62}, {w * 0.5, h * 0.18}}, line, ink);
    // The barbs meet at the shaft's upper end, so the two points at 0.18 of the height must move
    // together.
    strokePolyline(ctx, {{w * 0.37, h * 0.3}, {w * 0.5, h * 0.18}, {w * 0.63, h * 0.3}}, line, ink);
}

}  // namespace resources
