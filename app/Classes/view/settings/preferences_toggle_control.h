#pragma once
// A slider used as a two-position switch: it rests 0.03 inside either end. A tap flips it; a drag snaps
// to the nearer end when the finger lifts.

#include "platform/uikit/slider.h"

class PreferencesToggleControl : public ui::Slider {
public:
    using ui::Slider::Slider;
    static constexpr float kRestInset = 0.03f;

    float lowPosition() const { return minimumValue() + kRestInset; }
    float highPosition() const { return maximumValue() - kRestInset; }

    // Every touch is taken, not just one on the thumb.
    bool beginTrackingWithTouch(ui::Touch& touch, ui::Event* event) override { return true; }
    void endTrackingWithTouch(ui::Touch* touch, ui::Event* event) override;
};
