/*
 * Weighs a histogram bin as the product of four factors: damping by colourfulness and by
 * brightness, and two ramps that fade bins in over the first 30 steps of saturation and value.
 */
#include "themes/tintra/image_harmony_math.h"

#include <cmath>

#include "themes/tintra/color.h"

namespace tintra {

double ImageHarmonyMath::smooth(double t) {
    if (t < 0) return 0;
    if (t > 1) return 1;
    const double x = 2 * t - 1;
    return ((x * (1.5 - x * x * 0.5)) + 1) * 0.5;
}

double ImageHarmonyMath::weight(double h, double s, double v, double colorfulnessSuppression,
                                double brightnessSuppression) {
    const double e = suppression(colorfulness(static_cast<int>(std::trunc(h)), static_cast<int>(std::trunc(s)),
                                              static_cast<int>(std::trunc(v))),
                                 colorfulnessSuppression);
    const double f = suppression(v, brightnessSuppression);
    const double g = smooth(s / 30);
    const double k = smooth(v / 30);
    const double product = e * f * g * k;
    // The floor keeps an occupied bin from vanishing, so enough pixels can still make it count.
    return product < 0.001 ? 0.001 : product;
}

double ImageHarmonyMath::suppression(double x, double amount) {
    if (amount < 0) {
        amount = -amount;
        x = 255 - x;
    }
    const double t = x / 255;
    // Below 0.5 the amount blends the curve with 1; from 0.5 on the full curve is raised to a
    // power, so 0.88 gives 0.76 × 3 + 1 = 3.28.
    double mix = 2 * amount;
    double exponent = 1;
    if (amount >= 0.5) {
        exponent = (2 * amount - 1) * 3 + 1;
        mix = 1;
    }
    return std::pow(1 - mix + mix * smooth(t), exponent);
}

double ImageHarmonyMath::colorfulness(int h, int s, int v) {
    Color color(0);
    color.setHSVRawValue(h / 256.0, s / 256.0, v / 256.0);
    const LABColor& lab = color.lab();
    const double da = 2 * lab.a() - 1;
    const double db = 2 * lab.b() - 1;
    return std::sqrt((da * da + db * db) * 0.5) * 255;
}

}  // namespace tintra
