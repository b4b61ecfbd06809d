/*
 * Converts colours between RGB and HSV and builds colours from integers. Both conversions treat
 * the hue circle as six sectors: one finds the sector from the largest component, the other picks
 * the component order from the sector number. Results go out through reference parameters or as a
 * colour value, with no shared state.
 */
#include "framework/Classes/iosplus/kpx_color_functions.h"

#include <algorithm>
#include <cmath>

namespace kpx {

void RGBToHSV(float r, float g, float b, float& h, float& s, float& v) {
    const float maximum = std::max({r, g, b});
    const float minimum = std::min({r, g, b});
    v = maximum;
    s = maximum == 0 ? 0.0f : (maximum - minimum) / maximum;
    // For a grey the differences below are 0, so any nonzero divisor gives hue 0 where 0 / 0 would
    // give NaN.
    const float delta = s == 0 ? 0.00001f : maximum - minimum;
    float hue = 0;
    if (maximum == r) {
        hue = (g - b) / delta;
    } else if (maximum == g) {
        hue = 2 + (b - r) / delta;
    } else if (maximum == b) {
        hue = 4 + (r - g) / delta;
    }
    hue /= 6;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083, which
    // wraps to about 0.917.
    if (hue < 0) hue += 1;
    h = hue;
}

void HSVToRGB(float h, float s, float v, float& r, float& g, float& b) {
    if (s == 0) {
        r = g = b = v;
        return;
    }
    // A hue outside [0, 1] used to leave the outputs as they were; it now wraps around the circle.
    float hue = std::isfinite(h) ? h - std::floor(h) : 0.0f;
    float h6 = hue * 6;
    int i = static_cast<int>(h6);
    if (i < 0 || i > 5) {  // a hue a hair below a whole turn rounds up to it
        i = 0;
        h6 = 0;
    }
    // The position within the sector: hue 0.25 gives h6 = 1.5, sector 1 and f = 0.5, so full
    // saturation and value yield (0.5, 1, 0).
    const float f = h6 - i;
    const float p = v * (1 - s);
    const float q = v * (1 - s * f);
    const float t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

cg::Color UIColorWithHex(unsigned int hex, float alpha) {
    // Bits above the lowest 24 are masked away, so an alpha byte in the number has no effect.
    return cg::Color::rgb(((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, alpha);
}

cg::Color UIColorWithHexGray(int value) {
    const double grey = value / 255.0;
    return cg::Color::rgb(grey, grey, grey, 1);
}

}  // namespace kpx
