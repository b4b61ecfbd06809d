#pragma once
// Small drawing helpers of the stylus state display. Its masks and borders come from the framework's
// view helpers.

#include <memory>

#include "platform/graphics/color.h"
#include "platform/uikit/view_controller.h"

namespace sty {

// The colour of a 0xRRGGBB value.
cg::Color UIColorWithHex(unsigned hex, float alpha);

}  // namespace sty
