/*
 * Paints button faces, check boxes, toggle parts and stretchable buttons as vector shapes worked
 * out from the size passed in. The two button functions take their colours from stateColors, while
 * the check box and toggle parts use fixed ones. Layers go down back to front, so the order of
 * calls inside a function decides what stays visible.
 */
#include "resources/images/button_images.h"

#include <algorithm>

#include "resources/images/paint.h"

namespace resources {

void drawButtonBackground(cg::Context& ctx, cg::Size size, ControlState state) {
    const StateColors colors = stateColors(state);
    // The half-point inset keeps the 1-point edge inside the size: on a 100-wide button the face
    // runs from 0.5 to 99.5 and its edge covers 0 to 1 and 99 to 100.
    const cg::Rect face(0.5, 0.5, size.width - 1, size.height - 1);
    const cg::Path path = roundedRectPath(face, 5);
    fillPathWithVerticalGradient(ctx, path, face, colors.fillTop, colors.fillBottom);
    if (state == ControlState::Normal || state == ControlState::Focused) {
        // A lit top edge on the raised states; the pressed and disabled faces stay flat.
        strokePolyline(ctx, {{5, 1.5}, {size.width - 5, 1.5}}, 1, cg::Color::gray(1, 0.3));
    }
    strokePath(ctx, path, 1, colors.edge);
}

void drawCheckBox(cg::Context& ctx, cg::Size size, CheckBoxLook look) {
    const double side = std::min(size.width, size.height) * 0.6;
    // The box takes 60% of the shorter side and is centred: a 40 by 30 size gives an 18-point box
    // at (11, 6).
    const cg::Rect box((size.width - side) / 2, (size.height - side) / 2, side, side);
    const cg::Path path = roundedRectPath(box, side * 0.18);
    switch (look) {
        case CheckBoxLook::Unchecked:
            fillPath(ctx, path, cg::Color::gray(1));
            strokePath(ctx, path, 1.5, hexColor(0x6B7782));
            break;
        case CheckBoxLook::UncheckedDisabled:
            fillPath(ctx, path, hexColor(0xE4E7EA));
            strokePath(ctx, path, 1.5, hexColor(0x6B7782, 0.45));
            break;
        case CheckBoxLook::Checked: {
            fillPath(ctx, path, hexColor(palette::kAccent));
            strokePath(ctx, path, 1.5, hexColor(0x007ACC));
            auto at = [&](double x, double y) { return cg::Point{box.minX() + x * side, box.minY() + y * side}; };
            strokePolyline(ctx, {at(0.22, 0.52), at(0.42, 0.72), at(0.78, 0.3)}, side * 0.13, cg::Color::gray(1));
            break;
        }
    }
}

void drawToggleTrack(cg::Context& ctx, cg::Size size) {
    const cg::Rect pill(0, 0, size.width, size.height);
    fillPath(ctx, roundedRectPath(pill, size.height / 2), hexColor(0xB9C1C8));
    // Inset and radius shrink by the same half point, so the outline stays concentric with the
    // pill's round ends.
    strokePath(ctx, roundedRectPath(pill.insetBy(0.5, 0.5), size.height / 2 - 0.5), 1, hexColor(0x8A949D));
}

void drawRoundThumb(cg::Context& ctx, cg::Size size, bool pressed) {
    const cg::Rect disc = cg::Rect(0, 0, size.width, size.height).insetBy(1, 1);
    ctx.setFillColor(pressed ? hexColor(0xC9D3DC) : cg::Color::gray(1));
    ctx.fillEllipseInRect(disc);
    ctx.setStrokeColor(pressed ? hexColor(palette::kAccent) : hexColor(0x8A949D));
    ctx.setLineWidth(pressed ? 2 : 1);
    // The ring is centred 1.5 points in, so even the 2-point pressed line stops half a point
    // inside the size.
    ctx.strokeEllipseInRect(disc.insetBy(0.5, 0.5));
}

void drawHudButton(cg::Context& ctx, cg::Size size, ControlState state) {
    // Flat colours only: the centre row and column are stretched, so they must be uniform.
    const StateColors colors = stateColors(state);
    const cg::Rect face(0, 0, size.width, size.height);
    // The border is a full fill that the smaller face then covers, leaving 1.5 points showing; 8
    // less 1.5 gives the inner radius.
    fillPath(ctx, roundedRectPath(face, 8), colors.edge);
    fillPath(ctx, roundedRectPath(face.insetBy(1.5, 1.5), 6.5), colors.fillBottom);
}

}  // namespace resources
