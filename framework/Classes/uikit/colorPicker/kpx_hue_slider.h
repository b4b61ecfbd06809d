#pragma once
// The hue slider of the HSB tab: its strip runs through every hue, bottom to top.

#include "framework/Classes/uikit/colorPicker/kpx_base_color_picker_slider.h"

class KPXHueSlider : public KPXBaseColorPickerSlider {
public:
    using KPXBaseColorPickerSlider::KPXBaseColorPickerSlider;
    static std::shared_ptr<KPXHueSlider> createInstanceHostColorPicker(const cg::Rect& frame,
                                                                 std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab);

    int sliderComponent() const override { return 1; }
    ShaderFunction shaderFunction() const override { return &CalculateShadingValues; }
    // The hue strip shows every hue at full saturation and brightness, whatever the colour.
    void redraw(const KPXColorValuePtr& color) override {}

    static void CalculateShadingValues(void* info, const cg::Float* in, cg::Float* out);
};
