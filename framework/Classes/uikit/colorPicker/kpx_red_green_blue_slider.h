#pragma once
// A channel slider of the RGB tab: red (1), green (2) or blue (3), its strip the tab's colour at every
// value of that channel.

#include "framework/Classes/uikit/colorPicker/kpx_base_color_picker_slider.h"

class KPXRedGreenBlueSlider : public KPXBaseColorPickerSlider {
public:
    KPXRedGreenBlueSlider(const cg::Rect& frame, int sliderComponent)
        : KPXBaseColorPickerSlider(frame), sliderComponent_(sliderComponent) {}
    static std::shared_ptr<KPXRedGreenBlueSlider> createInstanceSliderComponentHostColorPicker(
        const cg::Rect& frame, int sliderComponent, std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab);

    int sliderComponent() const override { return sliderComponent_; }
    ShaderFunction shaderFunction() const override { return &CalculateShadingValues; }

    static void CalculateShadingValues(void* info, const cg::Float* in, cg::Float* out);

private:
    int sliderComponent_;
};
