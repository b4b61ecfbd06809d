#include "shared/stylus/Classes/sty_stylus_state_hud_drawing.h"

#include <numbers>


namespace sty {

cg::Color UIColorWithHex(unsigned hex, float alpha) {
    return cg::Color::rgb(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha);
}

float angleForOrientation(int orientation) {
    constexpr float pi = std::numbers::pi_v<float>;
    switch (static_cast<ui::InterfaceOrientation>(orientation)) {
        case ui::InterfaceOrientation::Portrait: return 0.0f;
        case ui::InterfaceOrientation::PortraitUpsideDown: return pi;
        case ui::InterfaceOrientation::LandscapeRight: return pi / 2.0f;
        case ui::InterfaceOrientation::LandscapeLeft: return 3.0f * pi / 2.0f;
    }
    return 0.0f;
}

}  // namespace sty
