/*
 * Supplies the RGB-specific pieces of a channel-slider tab: its colour space, the colour made from
 * three components, a slider for a channel and that channel's label. The factory creates the tab,
 * builds its subviews and then shows the initial colour.
 */
#include "framework/Classes/uikit/colorPicker/kpx_rgb_color_picker_tab_view.h"

#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"

std::shared_ptr<KPXRGBColorPickerTabView> KPXRGBColorPickerTabView::createInstanceWithFrameInitialColor(
    const cg::Rect& frame, const KPXColorValuePtr& initialColor) {
    auto tab = std::make_shared<KPXRGBColorPickerTabView>(frame);
    // This runs once make_shared has given the tab an owner, because makeSlider calls
    // shared_from_this().
    tab->buildSubviews();
    tab->setSelectedColor(initialColor);
    return tab;
}

KPXColorSpacePtr KPXRGBColorPickerTabView::tabSpace() const { return KPXColorSpace::defaultRGB(); }

KPXColorValuePtr KPXRGBColorPickerTabView::colorWithComponents(float c0, float c1, float c2) const {
    return KPXColorValue::colorWithRedGreenBlue(c0, c1, c2);
}

std::shared_ptr<KPXBaseColorPickerSlider> KPXRGBColorPickerTabView::makeSlider(int channel, const cg::Rect& frame) {
    return KPXRedGreenBlueSlider::createInstanceSliderComponentHostColorPicker(
        frame, channel, std::static_pointer_cast<KPXRGBColorPickerTabView>(shared_from_this()));
}

std::string KPXRGBColorPickerTabView::labelText(int channel) const {
    auto strings = kpx::HostStrings();
    // Without host strings the label is empty; the default below covers channel 3.
    if (!strings) return {};
    switch (channel) {
    case 1: return strings->rgbColorPickerViewRLabel();
    case 2: return strings->rgbColorPickerViewGLabel();
    default: return strings->rgbColorPickerViewBLabel();
    }
}
