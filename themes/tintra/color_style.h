#pragma once
// The tuning of one theme extraction, chosen by a style number. Colour capture always uses style 0.

#include <cstdint>

namespace tintra {

struct ColorStyle {
    // Styles 1 to 4 damp dull or dark colours in their own ways; any other number is style 0.
    explicit ColorStyle(int styleNumber = 0);

    double unusedFirst = 1.0;
    double chromaWeight = 0.23;
    double lightnessWeight = 0.04;
    double energyScale = 2.5;
    double minimumDistance = 4.0;
    double unusedSixth = 1.0;
    double colorfulnessSuppression = 0.5;
    double brightnessSuppression = 0.0;
    std::int32_t styleNumber = 0;
};

}  // namespace tintra
