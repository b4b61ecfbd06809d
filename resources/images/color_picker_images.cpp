/*
 * Draws the colour picker's controls, combining sizes relative to the image with fixed point
 * offsets for thin details. The capture button takes its plate and mark colours from stateColors;
 * the tabs and chevrons choose their own for a light ground. Later shapes deliberately cover
 * earlier ones, as with the slider's notches and the accent rule on a selected tab, so the drawing
 * order matters.
 */
#include "resources/images/color_picker_images.h"

#include <algorithm>

#include "resources/images/paint.h"

namespace resources {

void drawColorSliderMarker(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    // The bar is 6 points thick at mid-height: a 40 by 20 marker has it at (3, 7), 34 wide.
    const cg::Rect bar(3, h / 2 - 3, w - 6, 6);
    fillPath(ctx, roundedRectPath(bar.insetBy(-1, -1), 3), hexColor(0x262626, 0.8));
    fillPath(ctx, roundedRectPath(bar, 2.5), hexColor(0xFFFFFF));
    // Notches at both ends point at the strip's value.
    fillPath(ctx, polygonPath({{0, 1}, {6, h / 2}, {0, h - 1}}), hexColor(0x262626));
    // The notches reach 6 points in while the bar starts 3 points in, so they must be painted
    // after it to cover its ends.
    fillPath(ctx, polygonPath({{w, 1}, {w - 6, h / 2}, {w, h - 1}}), hexColor(0x262626));
}

void drawCaptureButton(cg::Context& ctx, cg::Size size, ControlState state) {
    const StateColors colors = stateColors(state);
    const double w = size.width, h = size.height;
    const cg::Rect plate(1, 1, w - 2, h - 2);
    fillPathWithVerticalGradient(ctx, roundedRectPath(plate, 4), plate, colors.fillTop, colors.fillBottom);
    strokePath(ctx, roundedRectPath(plate, 4), 1, colors.edge);
    const unsigned bands[] = {0xE04E39, 0xF2B134, 0x6BBF59, 0x2F8FD8, 0x7B4FB8};
    // Bands are 0.32 of `side` wide at a pitch of 0.36, so five of them span 1.76. At a height of
    // 40 `side` is 20, giving bands of 6.4 with gaps of 0.8.
    const double side = h * 0.5, x0 = w / 2 - side * 0.9, y0 = h / 2 - side / 2;
    const double alpha = state == ControlState::Disabled ? 0.4 : 1;
    for (int i = 0; i < 5; ++i)
        fillPath(ctx, roundedRectPath(cg::Rect(x0 + i * side * 0.36, y0, side * 0.32, side), 1),
                 hexColor(bands[i], alpha));
    // The viewfinder's corners around the bands.
    const cg::Color mark = colors.glyph.withAlpha(alpha);
    // Left and right both lie 0.9 of `side` plus 4 points from the centre, so the frame is
    // symmetrical. The 1.8 here is twice the 0.9 in `x0`; change them together.
    const double l = x0 - 4, r = x0 + side * 1.8 + 4, t = y0 - 4, b = y0 + side + 4, k = 5;
    strokePolyline(ctx, {{l, t + k}, {l, t}, {l + k, t}}, 1.5, mark);
    strokePolyline(ctx, {{r - k, t}, {r, t}, {r, t + k}}, 1.5, mark);
    strokePolyline(ctx, {{l, b - k}, {l, b}, {l + k, b}}, 1.5, mark);
    strokePolyline(ctx, {{r - k, b}, {r, b}, {r, b - k}}, 1.5, mark);
}

void drawDeleteThemeTarget(cg::Context& ctx, cg::Size size, bool highlighted) {
    const double w = size.width, h = size.height;
    const cg::Rect plate(1, 1, w - 2, h - 2);
    fillPath(ctx, roundedRectPath(plate, 4), highlighted ? hexColor(0xE5484D) : hexColor(0xF2F2F2));
    strokePath(ctx, roundedRectPath(plate, 4), 1, highlighted ? hexColor(0xB3262B) : hexColor(0x000000, 0.15));
    const cg::Color ink = highlighted ? hexColor(0xFFFFFF) : hexColor(0x4D4D4D);
    // The bin is half the plate's height, with fixed offsets inside it: at a height of 40 `top` is
    // 10, the lid lies at 12, the can runs from 14 to 30 and the ribs from 17 to 27.
    const double cx = w / 2, s = h * 0.5, top = h / 2 - s / 2;
    // Lid, handle and can with its ribs.
    strokePolyline(ctx, {{cx - s * 0.45, top + 2}, {cx + s * 0.45, top + 2}}, 1.5, ink);
    strokePolyline(ctx, {{cx - s * 0.15, top + 2}, {cx - s * 0.15, top}, {cx + s * 0.15, top}, {cx + s * 0.15, top + 2}},
                   1.2, ink);
    strokePath(ctx, polygonPath({{cx - s * 0.35, top + 4}, {cx + s * 0.35, top + 4}, {cx + s * 0.28, top + s},
                                 {cx - s * 0.28, top + s}}),
               1.5, ink);
    // The ribs stay upright although the can tapers; at 0.12 they keep well inside its narrowest
    // half-width of 0.28.
    for (double f : {-0.12, 0.0, 0.12})
        strokePolyline(ctx, {{cx + s * f, top + 7}, {cx + s * f, top + s - 3}}, 1, ink);
}

void drawDeleteBadge(cg::Context& ctx, cg::Size size) {
    const cg::Rect disc(1, 1, size.width - 2, size.height - 2);
    ctx.setFillColor(hexColor(0xE5484D));
    ctx.fillEllipseInRect(disc);
    ctx.setStrokeColor(hexColor(0xFFFFFF));
    ctx.setLineWidth(1.5);
    ctx.strokeEllipseInRect(disc);
    // The same inset serves both axes, so the cross is even on a square badge: at 20 points its
    // arms run from 6 to 14.
    const double k = size.width * 0.3;
    strokePolyline(ctx, {{k, k}, {size.width - k, size.height - k}}, 2, hexColor(0xFFFFFF));
    strokePolyline(ctx, {{size.width - k, k}, {k, size.height - k}}, 2, hexColor(0xFFFFFF));
}

void drawColorTabBackground(cg::Context& ctx, cg::Size size, ControlState state) {
    const double w = size.width, h = size.height;
    // Returning before any drawing leaves whatever lies behind the tab visible.
    if (state == ControlState::Disabled) return;  // the title alone, faded, says so
    const bool selected = state == ControlState::Selected;
    const cg::Color ground = selected ? hexColor(0xE6E6E6)
                             : state == ControlState::Highlighted ? hexColor(0xC8C8C8) : hexColor(0xF7F7F7);
    fillPath(ctx, roundedRectPath(cg::Rect(0, 0, w, h), 0), ground);
    // Hairlines between neighbouring tabs and above the row.
    strokePolyline(ctx, {{0, 0.5}, {w, 0.5}}, 1, hexColor(0x000000, 0.1));
    // Ruling the right side alone gives neighbouring tabs a single line between them instead of a
    // double one.
    strokePolyline(ctx, {{w - 0.5, 0}, {w - 0.5, h}}, 1, hexColor(0x000000, 0.08));
    // Painted last so that the rule covers the top hairline.
    if (selected) fillPath(ctx, roundedRectPath(cg::Rect(0, 0, w, 4), 0), hexColor(palette::kAccent));
}

void drawDisclosureChevrons(cg::Context& ctx, cg::Size size, ControlState state, bool pointsRight) {
    const double w = size.width, h = size.height;
    if (state == ControlState::Highlighted)
        fillPath(ctx, roundedRectPath(cg::Rect(0, 0, w, h).insetBy(2, 2), 6), hexColor(0xD0D0D0));
    const cg::Color color = state == ControlState::Selected ? hexColor(palette::kAccent)
                            : state == ControlState::Disabled ? hexColor(0x454545, 0.25) : hexColor(0x454545);
    const double arm = std::min(w, h) * 0.16, gap = arm * 0.9, cx = w / 2, cy = h / 2;
    const double dir = pointsRight ? 1 : -1;
    for (int i = 0; i < 2; ++i) {
        // The first chevron leads and the second trails by `gap`; `dir` mirrors both. With a
        // 50-point square `arm` is 8, so the tips lie at 29 and 21.8 pointing right, or 21 and
        // 28.2 pointing left.
        const double tip = cx + dir * (arm * 0.5 + (i == 0 ? 0 : -gap));
        strokePolyline(ctx, {{tip - dir * arm, cy - arm}, {tip, cy}, {tip - dir * arm, cy + arm}}, 2.5, color);
    }
}

void drawLoupeFrame(cg::Context& ctx, cg::Size size) {
    const double w = size.width, h = size.height;
    auto circle = [w, h](double radius) {
        cg::Path path;
        path.addEllipseInRect(cg::Rect(w / 2 - radius, h / 2 - radius, 2 * radius, 2 * radius));
        return path;
    };
    strokePath(ctx, circle(w / 2 - 1.5), 2, hexColor(palette::kPanelEdge, 0.9));
    // The magnifier takes 50 of the loupe's 120 points of half-width.
    const double rim = w / 2 * 50.0 / 60.0;
    strokePath(ctx, circle(rim + 1), 2, hexColor(0xFFFFFF, 0.9));
    strokePath(ctx, circle(rim + 2.5), 1, hexColor(palette::kPanelEdge, 0.6));
}

}  // namespace resources
