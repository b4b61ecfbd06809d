#pragma once
// Small drawing helpers of the stylus state display. Its masks and borders come from the framework's
// view helpers.

#include <memory>

#include "platform/graphics/color.h"
#include "platform/uikit/view_controller.h"

namespace sty {

// The colour of a 0xRRGGBB value.
cg::Color UIColorWithHex(unsigned hex, float alpha);
// The turn that makes a view stand upright for a status bar in the orientation (given as the platform's
// number): 0, π, π/2 or 3π/2; other values give 0.
float angleForOrientation(int orientation);

}  // namespace sty
