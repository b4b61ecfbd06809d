/*
 * Maps a style number to the two suppression amounts used when histogram bins are weighted. The
 * sign picks which end is damped: positive the dull or dark, negative the colourful or bright, so
 * style 3 mutes both colourful and dark bins.
 */
#include "themes/tintra/color_style.h"

namespace tintra {

ColorStyle::ColorStyle(int number) : styleNumber(number) {
    switch (number) {
        case 1:
            colorfulnessSuppression = 0.88;
            brightnessSuppression = 0.75;
            break;
        case 2:
            colorfulnessSuppression = -0.8;
            brightnessSuppression = -0.8;
            break;
        case 3:
            colorfulnessSuppression = -0.8;
            brightnessSuppression = 0.6;
            break;
        case 4:
            colorfulnessSuppression = 0.6;
            brightnessSuppression = -0.7;
            break;
        default:
            colorfulnessSuppression = 0.5;
            brightnessSuppression = 0.0;
            break;
    }
}

}  // namespace tintra
