#pragma once
// The brightness slider of the HSB tab: the tab's hue and saturation at every brightness.

#include "framework/Classes/uikit/colorPicker/kpx_base_color_picker_slider.h"

class KPXBrightnessSlider : public KPXBaseColorPickerSlider {
public:
    using KPXBaseColorPickerSlider::KPXBaseColorPickerSlider;
    static std::shared_ptr<KPXBrightnessSlider> createInstanceHostColorPicker(const cg::Rect& frame,
                                                                 std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab);

    int sliderComponent() const override { return 3; }
    ShaderFunction shaderFunction() const override { return &KPXCalculateShadingValues; }

    static void KPXCalculateShadingValues(void* info, const cg::Float* in, cg::Float* out);
};
