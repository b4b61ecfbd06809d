#pragma once
// A candidate colour of theme extraction: the colour of a histogram bin and the bin's normalised weight.

#include "themes/tintra/color.h"

namespace tintra {

struct HarmonyPoint {
    Color color;
    double binValue = 0;

    // Orders by decreasing hue, then saturation, then value, read from copies (reading converts a
    // colour, and the caller's points must stay as they are): -1 when a comes first, 1 when b does,
    // 0 when they are equal.
    static int harmonyPointsSort(HarmonyPoint a, HarmonyPoint b);
    static bool harmonyPointsSortPredicate(HarmonyPoint a, HarmonyPoint b);
};

}  // namespace tintra
