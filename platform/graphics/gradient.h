#pragma once
// A colour ramp for linear and radial gradients.

#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace cg {

struct Gradient {
    std::vector<Color> colors;
    // One location (0..1) per colour; empty spreads the colours evenly from 0 to 1.
    std::vector<Float> locations;
};

// Options of drawLinearGradient and drawRadialGradient: extend the first or last colour beyond the ends.
enum GradientDrawingOptions : unsigned {
    kGradientDrawsBeforeStartLocation = 1u << 0,
    kGradientDrawsAfterEndLocation = 1u << 1,
};

}  // namespace cg
