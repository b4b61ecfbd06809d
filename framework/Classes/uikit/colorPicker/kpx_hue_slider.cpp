/*
 * Makes the hue slider and computes its strip, turning a track position into a hue drawn at full
 * saturation and brightness.
 */
#include "framework/Classes/uikit/colorPicker/kpx_hue_slider.h"

std::shared_ptr<KPXHueSlider> KPXHueSlider::createInstanceHostColorPicker(const cg::Rect& frame,
                                                            std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab) {
    return build(std::make_shared<KPXHueSlider>(frame), std::move(hostTab));
}

void KPXHueSlider::CalculateShadingValues(void* info, const cg::Float* in, cg::Float* out) {
    const ShaderValues& values = *static_cast<const ShaderValues*>(info);
    const float v = KPXShadingTrackValue(values, in[0]);
    // Nothing but the hue varies, so the strip outlives a colour change.
    KPXWriteShadingColorHSB(values, v, 1, 1, out);
}
