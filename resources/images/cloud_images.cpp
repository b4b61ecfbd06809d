/*
 * Builds the cloud pictures from two shared shapes: a cloud outline fitted to a rectangle and a
 * pair of turning arrows placed round a point. The button puts the state's plate under the glyph,
 * and the glyph strokes the outline before adding the mark for its look. The badge and the larger
 * picture fill the cloud instead and lay white arrows over it. Dash patterns are set between a
 * save and a restore of the graphics state, so they don't reach later strokes.
 */
#include "resources/images/cloud_images.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "resources/images/icon_images.h"
#include "resources/images/paint.h"

namespace resources {

namespace {

// A cloud of three bumps on a flat base inside `r`.
cg::Path cloudPath(const cg::Rect& r) {
    // Turns fractions of `r` into points. Some control points lie just outside, such as x at -0.02
    // and 1.05, but the curves they pull stay within `r`.
    auto at = [&](double x, double y) { return cg::Point{r.minX() + x * r.width(), r.minY() + y * r.height()}; };
    cg::Path path;
    path.moveToPoint(at(0.22, 0.95));
    path.addCurveToPoint(at(0.0, 0.95), at(-0.02, 0.55), at(0.22, 0.52));
    path.addCurveToPoint(at(0.22, 0.2), at(0.58, 0.05), at(0.68, 0.38));
    path.addCurveToPoint(at(0.85, 0.3), at(1.0, 0.45), at(0.92, 0.62));
    path.addCurveToPoint(at(1.05, 0.72), at(1.0, 0.95), at(0.82, 0.95));
    // The curves run from the base's left end at 0.22 over the top to its right end at 0.82;
    // closing adds the straight base at 0.95 of the height.
    path.closeSubpath();
    return path;
}

// Two arrows chasing each other round a circle.
void drawTurningArrows(cg::Context& ctx, cg::Point c, double radius, double width, const cg::Color& color) {
    const double pi = std::numbers::pi;
    // The arcs start half a turn apart and sweep 0.7 pi each, which leaves gaps of 0.3 pi for the
    // heads: the first ends at 0.85 pi and the second starts at 1.15 pi.
    for (double start : {0.15 * pi, 1.15 * pi}) {
        const double end = start + 0.7 * pi;
        cg::Path arc;
        arc.addArc(c, radius, start, end, false);
        strokePath(ctx, arc, width, color);
        const cg::Point tip{c.x + radius * std::cos(end), c.y + radius * std::sin(end)};
        // This is the derivative of (cos, sin) for a growing angle, so it must be negated if the
        // arcs are ever swept the other way. It has unit length, as does `out`, so both scale
        // directly by `head`.
        const cg::Point along{-std::sin(end), std::cos(end)};   // direction of travel at the end
        const cg::Point out{std::cos(end), std::sin(end)};
        // The head is 1.6 line widths long and twice that across its base: a 2-point line gets one
        // 3.2 long and 6.4 wide.
        const double head = width * 1.6;
        fillPath(ctx,
                 polygonPath({{tip.x + along.x * head, tip.y + along.y * head},
                              {tip.x + out.x * head, tip.y + out.y * head},
                              {tip.x - out.x * head, tip.y - out.y * head}}),
                 color);
    }
}

}  // namespace

void drawCloudButton(cg::Context& ctx, cg::Size size, CloudLook look, ControlState state) {
    drawIconPlate(ctx, size, state);
    drawCloudGlyph(ctx, size, look, stateColors(state).glyph, state == ControlState::Disabled);
}

void drawCloudGlyph(cg::Context& ctx, cg::Size size, CloudLook look, const cg::Color& color, bool disabled) {
    const double s = std::min(size.width, size.height);
    // On a 40-point square the cloud is 28 by 20 at (6, 10).
    const cg::Rect cloud((size.width - s * 0.7) / 2, (size.height - s * 0.5) / 2, s * 0.7, s * 0.5);
    const double line = std::max(1.5, s * 0.05);
    // The marks sit below the rectangle's centre because the bumps leave less room at the top; in
    // the 40-point case that is y 23.2 rather than 20.
    const cg::Point mid{cloud.midX(), cloud.minY() + cloud.height() * 0.66};
    if (look == CloudLook::InProgressDimmed) {
        // The dash is confined to the outline, so the arrows drawn further down come out solid.
        ctx.saveGState();
        ctx.setLineDash(0, {line * 1.5, line * 1.5});
        strokePath(ctx, cloudPath(cloud), line, color);
        ctx.restoreGState();
    } else {
        strokePath(ctx, cloudPath(cloud), line, color);
    }
    switch (look) {
        case CloudLook::Off:
            // The slash runs past the cloud's rectangle at both ends, so it crosses the whole
            // outline.
            strokePolyline(ctx, {{cloud.minX() - s * 0.02, cloud.minY() - s * 0.06},
                                 {cloud.maxX() + s * 0.02, cloud.maxY() + s * 0.06}},
                           line, color);
            break;
        case CloudLook::On:
            strokePolyline(ctx, {{mid.x - s * 0.1, mid.y}, {mid.x - s * 0.03, mid.y + s * 0.07},
                                 {mid.x + s * 0.1, mid.y - s * 0.07}},
                           line, color);
            break;
        case CloudLook::InProgress:
            drawTurningArrows(ctx, mid, s * 0.09, line * 0.8, color);
            break;
        case CloudLook::InProgressDimmed:
            // Scaling the colour's own alpha keeps a translucent colour translucent: 0.5 becomes
            // 0.225, where a plain 0.45 would hardly fade it.
            drawTurningArrows(ctx, mid, s * 0.09, line * 0.8, color.withAlpha(color.rgba()[3] * 0.45));
            break;
        case CloudLook::Issue: {
            const cg::Color warn = disabled ? color : hexColor(palette::kWarm);
            strokePolyline(ctx, {{mid.x, mid.y - s * 0.09}, {mid.x, mid.y + s * 0.02}}, line * 1.2, warn);
            ctx.setFillColor(warn);
            // The dot is centred on the bar and clear of it: at 40 points the bar ends 0.8 below
            // `mid` and the dot starts 2.4 below.
            ctx.fillEllipseInRect(cg::Rect(mid.x - line * 0.7, mid.y + s * 0.06, line * 1.4, line * 1.4));
            break;
        }
    }
}

void drawSyncBadge(cg::Context& ctx, cg::Size size) {
    const double s = std::min(size.width, size.height);
    const cg::Rect cloud(0, s * 0.12, size.width, size.height * 0.8);
    fillPath(ctx, cloudPath(cloud), hexColor(palette::kAccent));
    drawTurningArrows(ctx, {cloud.midX(), cloud.minY() + cloud.height() * 0.64}, s * 0.16, std::max(1.0, s * 0.07),
                      cg::Color::gray(1));
}

void drawGetStartedPicture(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    const cg::Color edge = hexColor(palette::kPanelEdge);
    // The cloud across the upper half, lit from above.
    const cg::Rect cloud(w * 0.2, h * 0.02, w * 0.6, h * 0.46);
    fillPathWithVerticalGradient(ctx, cloudPath(cloud), cloud, hexColor(0x66C2FF), hexColor(palette::kAccent));
    drawTurningArrows(ctx, {cloud.midX(), cloud.minY() + cloud.height() * 0.64}, h * 0.08, std::max(2.0, h * 0.022),
                      cg::Color::gray(1));
    // A tablet at the lower left and a phone at the lower right, each showing the mark.
    const cg::Rect tablet(w * 0.06, h * 0.6, w * 0.36, h * 0.38);
    // Tablet and phone have different heights, but both end at 0.98 of the picture's height and so
    // share a ground line.
    const cg::Rect phone(w * 0.7, h * 0.64, w * 0.18, h * 0.34);
    for (const cg::Rect& device : {tablet, phone}) {
        // The bezel follows the device's shorter side: a 100 by 80 device gets 8 points all round,
        // leaving a screen of 84 by 64.
        const double bezel = std::min(device.width(), device.height()) * 0.1;
        fillPath(ctx, roundedRectPath(device, bezel * 1.2), edge);
        const cg::Rect screen = device.insetBy(bezel, bezel);
        fillPath(ctx, roundedRectPath(screen, 0), cg::Color::gray(1));
        drawDorvoMark(ctx, {screen.midX(), screen.midY()}, std::min(screen.width(), screen.height()) * 0.75,
                      hexColor(palette::kWarm));
    }
    // Dotted lines from the cloud's base down to each device.
    ctx.saveGState();
    const double dot = std::max(1.5, h * 0.012);
    ctx.setLineDash(0, {dot, dot * 2});
    // 0.95 is where cloudPath puts its base, so the two must change together. The starts at 0.3
    // and 0.75 of the width fall on the straight part, which runs from 0.22 to 0.82.
    const double base = cloud.minY() + cloud.height() * 0.95;
    // Ending one dot above the device keeps the line from touching it.
    strokePolyline(ctx, {{cloud.minX() + cloud.width() * 0.3, base}, {tablet.midX(), tablet.minY() - dot}}, dot, edge);
    strokePolyline(ctx, {{cloud.minX() + cloud.width() * 0.75, base}, {phone.midX(), phone.minY() - dot}}, dot, edge);
    ctx.restoreGState();
}

}  // namespace resources
