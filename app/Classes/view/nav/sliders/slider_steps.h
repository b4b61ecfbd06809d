#pragma once

#include <cmath>

namespace slider_steps {

// The nearest multiple of 0.5, halves away from zero (12.25 -> 12.5, -12.25 -> -12.5).
inline float nearestHalf(float value) { return std::round(2 * value) / 2; }

}  // namespace slider_steps
