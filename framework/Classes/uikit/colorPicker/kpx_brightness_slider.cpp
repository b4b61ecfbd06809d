/*
 * Paints the brightness strip: the tab's first two components stay fixed as hue and saturation
 * while the position along the strip supplies the brightness.
 */
#include "framework/Classes/uikit/colorPicker/kpx_brightness_slider.h"

std::shared_ptr<KPXBrightnessSlider> KPXBrightnessSlider::createInstanceHostColorPicker(const cg::Rect& frame,
                                                            std::weak_ptr<KPXSliderBasedColorPickerTab> hostTab) {
    return build(std::make_shared<KPXBrightnessSlider>(frame), std::move(hostTab));
}

void KPXBrightnessSlider::KPXCalculateShadingValues(void* info, const cg::Float* in, cg::Float* out) {
    // The same record the strip handed over when it created the function.
    const ShaderValues& values = *static_cast<const ShaderValues*>(info);
    const float v = KPXShadingTrackValue(values, in[0]);
    KPXWriteShadingColorHSB(values, values.c0, values.c1, v, out);
}
