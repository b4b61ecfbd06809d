/*
 * Makes a red, green or blue slider and computes its strip by letting the track value replace that
 * slider's channel.
 */
#include "framework/Classes/uikit/colorPicker/kpx_red_green_blue_slider.h"

std::shared_ptr<KPXRedGreenBlueSlider> KPXRedGreenBlueSlider::createInstanceSliderComponentHostColorPicker(
    const cg::Rect& frame, int sliderComponent, std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab) {
    return build(std::make_shared<KPXRedGreenBlueSlider>(frame, sliderComponent), std::move(hostTab));
}

void KPXRedGreenBlueSlider::CalculateShadingValues(void* info, const cg::Float* in, cg::Float* out) {
    const ShaderValues& values = *static_cast<const ShaderValues*>(info);
    const float v = KPXShadingTrackValue(values, in[0]);
    // The other two channels keep the stored values: slider 2 with c0 0.2 and c2 0.7 writes 0.2,
    // 0.5, 0.7 at track value 0.5. Anything but 1 or 2 varies blue.
    switch (values.sliderComponent) {
    case 1: KPXWriteShadingColor(values, v, values.c1, values.c2, out); break;
    case 2: KPXWriteShadingColor(values, values.c0, v, values.c2, out); break;
    default: KPXWriteShadingColor(values, values.c0, values.c1, v, out); break;
    }
}
