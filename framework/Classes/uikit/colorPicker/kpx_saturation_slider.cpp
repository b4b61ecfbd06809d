/*
 * Makes the saturation slider and computes its strip from the track value.
 */
#include "framework/Classes/uikit/colorPicker/kpx_saturation_slider.h"

std::shared_ptr<KPXSaturationSlider> KPXSaturationSlider::createInstanceHostColorPicker(const cg::Rect& frame,
                                                            std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab) {
    return build(std::make_shared<KPXSaturationSlider>(frame), std::move(hostTab));
}

void KPXSaturationSlider::CalculateShadingValues(void* info, const cg::Float* in, cg::Float* out) {
    const ShaderValues& values = *static_cast<const ShaderValues*>(info);
    const float v = KPXShadingTrackValue(values, in[0]);
    // Stored hue c0 and brightness c2 stay fixed along the strip: with c0 0.6 and c2 0.8, track
    // value 0.25 writes 0.6, 0.25, 0.8.
    KPXWriteShadingColorHSB(values, values.c0, v, values.c2, out);
}
