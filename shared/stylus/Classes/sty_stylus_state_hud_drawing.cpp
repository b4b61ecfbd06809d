/*
 * Forwards corner masks, borders and orientation angles to the platform layer, and converts a
 * packed hex number to a colour here.
 */
#include "shared/stylus/Classes/sty_stylus_state_hud_drawing.h"

#include "platform/uikit/upright_orientation.h"
#include "platform/uikit/view_masks.h"

namespace sty {

cg::Color UIColorWithHex(unsigned hex, float alpha) {
    // Each byte is shifted down, masked and scaled to 0..1: 0xFF8000 gives red 1.0, green 128/255
    // (about 0.502) and blue 0. Bits above the low 24 are ignored.
    return cg::Color::rgb(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha);
}

void UIViewApplyRoundedCornerMask(ui::View& view, unsigned corners, float radius) {
    ui::applyRoundedCornerMask(view, corners, radius);
}

void UIViewApplyRoundedCornersMaskWithBorder(ui::View& view, float radius, const cg::Color& color,
                                             float borderWidth) {
    ui::applyRoundedCornersBorder(view, radius, color, borderWidth);
}

float angleForOrientation(int orientation) { return ui::rotationForOrientation(orientation); }

}  // namespace sty
