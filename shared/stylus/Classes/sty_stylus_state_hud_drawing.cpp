#include "shared/stylus/Classes/sty_stylus_state_hud_drawing.h"

namespace sty {

cg::Color UIColorWithHex(unsigned hex, float alpha) {
    return cg::Color::rgb(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha);
}

}  // namespace sty
