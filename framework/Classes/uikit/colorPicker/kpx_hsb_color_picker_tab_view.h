#pragma once
// The colour picker's HSB tab: hue, saturation and brightness sliders. The hue strip never changes; the
// saturation strip follows hue and brightness, the brightness strip hue and saturation.

#include "framework/Classes/uikit/colorPicker/kpx_brightness_slider.h"
#include "framework/Classes/uikit/colorPicker/kpx_channel_sliders_tab_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_hue_slider.h"
#include "framework/Classes/uikit/colorPicker/kpx_saturation_slider.h"

class KPXHSBColorPickerTabView : public KPXChannelSlidersTabView {
public:
    explicit KPXHSBColorPickerTabView(const cg::Rect& frame) : KPXChannelSlidersTabView(frame) {}
    // Built and showing the colour (null shows nothing yet).
    static std::shared_ptr<KPXHSBColorPickerTabView> createInstanceWithFrameInitialColor(
        const cg::Rect& frame, const KPXColorValuePtr& initialColor);

    std::shared_ptr<KPXBaseColorPickerSlider> hueSlider() const { return sliders()[0]; }
    std::shared_ptr<KPXBaseColorPickerSlider> saturationSlider() const { return sliders()[1]; }
    std::shared_ptr<KPXBaseColorPickerSlider> brightnessSlider() const { return sliders()[2]; }

protected:
    KPXColorSpacePtr tabSpace() const override;
    KPXColorValuePtr colorWithComponents(float c0, float c1, float c2) const override;
    std::shared_ptr<KPXBaseColorPickerSlider> makeSlider(int channel, const cg::Rect& frame) override;
    std::string labelText(int channel) const override;
    bool stripReadsChannel(int slider, int channel) const override { return slider != 1 && slider != channel; }
};
