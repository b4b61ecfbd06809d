#pragma once
// The framework's colour-model conversions between RGB and HSV, and colours from hexadecimal values.
// Components are 0 to 1; a hue of 1 is a full turn. Pure; any thread may call them.

#include "platform/graphics/color.h"

namespace kpx {

// Hue in [0, 1); a grey has hue 0 and saturation 0.
void RGBToHSV(float r, float g, float b, float& h, float& s, float& v);
// Any hue is taken modulo a full turn (a hue that is not a number counts as 0), so the outputs are
// always written.
void HSVToRGB(float h, float s, float v, float& r, float& g, float& b);

// 0xRRGGBB with the given alpha.
cg::Color UIColorWithHex(unsigned int hex, float alpha);
// Red, green and blue all value / 255, opaque.
cg::Color UIColorWithHexGray(int value);

}  // namespace kpx
