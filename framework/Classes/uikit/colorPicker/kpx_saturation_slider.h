#pragma once
// The saturation slider of the HSB tab: the tab's hue and brightness at every saturation.

#include "framework/Classes/uikit/colorPicker/kpx_base_color_picker_slider.h"

class KPXSaturationSlider : public KPXBaseColorPickerSlider {
public:
    using KPXBaseColorPickerSlider::KPXBaseColorPickerSlider;
    static std::shared_ptr<KPXSaturationSlider> createInstanceHostColorPicker(const cg::Rect& frame,
                                                                 std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab);

    int sliderComponent() const override { return 2; }
    ShaderFunction shaderFunction() const override { return &CalculateShadingValues; }

    static void CalculateShadingValues(void* info, const cg::Float* in, cg::Float* out);
};
