/*
 * Orders candidate colours for output: hue decides first, saturation breaks its ties and value
 * breaks the rest. The predicate reports true for strictly earlier points alone, which gives
 * std::sort the strict ordering it requires.
 */
#include "themes/tintra/harmony_point.h"

#include <utility>

namespace tintra {

int HarmonyPoint::harmonyPointsSort(HarmonyPoint a, HarmonyPoint b) {
    const HSVColor& ha = a.color.hsv();
    const HSVColor& hb = b.color.hsv();
    const std::pair<double, double> keys[] = {
        {ha.h() * 360, hb.h() * 360}, {ha.s() * 100, hb.s() * 100}, {ha.v() * 100, hb.v() * 100}};
    for (const auto& [ka, kb] : keys) {
        if (ka > kb) return -1;
        if (ka < kb) return 1;
    }
    return 0;
}

bool HarmonyPoint::harmonyPointsSortPredicate(HarmonyPoint a, HarmonyPoint b) {
    return harmonyPointsSort(std::move(a), std::move(b)) == -1;
}

}  // namespace tintra
