#pragma once
// The weighting functions of theme extraction: how much a histogram bin counts, by how colourful and
// how bright its colour is.

namespace tintra {

struct ImageHarmonyMath {
    // 0 below 0, 1 above 1, a cubic ease in between.
    static double smooth(double t);
    // The weight of a bin centred at (h, s, v) on a 0..255 scale, never below 0.001.
    static double weight(double h, double s, double v, double colorfulnessSuppression, double brightnessSuppression);
    // A positive amount damps low x, a negative one high x; 0 leaves everything at 1.
    static double suppression(double x, double amount);
    // The distance of the colour from grey in the Lab plane, 0..255 roughly.
    static double colorfulness(int h, int s, int v);
};

}  // namespace tintra
