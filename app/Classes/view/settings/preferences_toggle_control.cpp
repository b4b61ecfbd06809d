/*
 * Settles the switch on one of its two rest values when a touch ends, so that callers can compare
 * value() with highPosition() exactly.
 */
#include "app/Classes/view/settings/preferences_toggle_control.h"

#include <cmath>

void PreferencesToggleControl::endTrackingWithTouch(ui::Touch*, ui::Event*) {
    const float hi = highPosition();
    const float lo = lowPosition();
    const float v = value();
    if (v == hi || v == lo) {
        // Untouched rest position: the toggle was tapped.
        setValue(v == lo ? hi : lo);
        return;
    }
    // On a range of 0 to 1, a release at 0.4 goes to 0.03 and one at 0.6 to 0.97.
    setValue(std::round(v) == 0 ? lo : hi);
}
