#pragma once
// The names and numbers the settings flyouts, their sliders, touch sliders and indicators share. The four
// slider names are one object each for the life of the process, since the flyouts recognise them in the
// panel broadcast by identity. The size ranges are the page model's brush limits, read on every call.

#include "app/Classes/view/nav/nav_notification.h"

class NavConstants {
public:
    NavConstants() = delete;

    static const PanelName& kBrushSize();
    static const PanelName& kBrushOpacity();
    static const PanelName& kPaintBucketOpacity();
    static const PanelName& kEraserSize();

    static float kSizeSliderMinValue();
    static float kSizeSliderMaxValue();
    static float kEraserSliderMinValue();
    static float kEraserSliderMaxValue();
    static float kOpacitySliderMinValue() { return 1.0f; }
    static float kOpacitySliderMaxValue() { return 100.0f; }
    // A touch within half of it from a slider's dragger leaves the dragger where it is.
    static float kIndicatorTipHeight() { return 22.0f; }
};
