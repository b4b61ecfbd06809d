#pragma once
// The colour picker's RGB tab: red, green and blue sliders. Every strip but a slider's own channel's
// follows the colour, so one changed channel repaints the other two strips.

#include "framework/Classes/uikit/colorPicker/kpx_channel_sliders_tab_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_red_green_blue_slider.h"

class KPXRGBColorPickerTabView : public KPXChannelSlidersTabView {
public:
    explicit KPXRGBColorPickerTabView(const cg::Rect& frame) : KPXChannelSlidersTabView(frame) {}
    // Built and showing the colour (null shows nothing yet).
    static std::shared_ptr<KPXRGBColorPickerTabView> createInstanceWithFrameInitialColor(
        const cg::Rect& frame, const KPXColorValuePtr& initialColor);

    std::shared_ptr<KPXBaseColorPickerSlider> redSlider() const { return sliders()[0]; }
    std::shared_ptr<KPXBaseColorPickerSlider> greenSlider() const { return sliders()[1]; }
    std::shared_ptr<KPXBaseColorPickerSlider> blueSlider() const { return sliders()[2]; }

protected:
    KPXColorSpacePtr tabSpace() const override;
    KPXColorValuePtr colorWithComponents(float c0, float c1, float c2) const override;
    std::shared_ptr<KPXBaseColorPickerSlider> makeSlider(int channel, const cg::Rect& frame) override;
    std::string labelText(int channel) const override;
    bool stripReadsChannel(int slider, int channel) const override { return slider != channel; }
};
