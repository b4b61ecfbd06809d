/*
 * Supplies the HSB side of a colour picker tab: its colour space, its sliders, their labels, and
 * the way three components become a colour. Channels 1, 2 and 3 stand for hue, saturation and
 * brightness, and makeSlider() and labelText() must keep the same order.
 */
#include "framework/Classes/uikit/colorPicker/kpx_hsb_color_picker_tab_view.h"

#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"

std::shared_ptr<KPXHSBColorPickerTabView> KPXHSBColorPickerTabView::createInstanceWithFrameInitialColor(
    const cg::Rect& frame, const KPXColorValuePtr& initialColor) {
    auto tab = std::make_shared<KPXHSBColorPickerTabView>(frame);
    // Runs after make_shared because makeSlider() calls shared_from_this(), which fails until a
    // shared_ptr owns the tab; a constructor could not do this.
    tab->buildSubviews();
    tab->setSelectedColor(initialColor);
    return tab;
}

KPXColorSpacePtr KPXHSBColorPickerTabView::tabSpace() const { return KPXColorSpace::defaultHSB(); }

KPXColorValuePtr KPXHSBColorPickerTabView::colorWithComponents(float c0, float c1, float c2) const {
    return KPXColorValue::colorWithHueSaturationBrightness(c0, c1, c2);
}

std::shared_ptr<KPXBaseColorPickerSlider> KPXHSBColorPickerTabView::makeSlider(int channel, const cg::Rect& frame) {
    auto self = std::static_pointer_cast<KPXHSBColorPickerTabView>(shared_from_this());
    switch (channel) {
    case 1: return KPXHueSlider::createInstanceHostColorPicker(frame, self);
    case 2: return KPXSaturationSlider::createInstanceHostColorPicker(frame, self);
    default: return KPXBrightnessSlider::createInstanceHostColorPicker(frame, self);
    }
}

std::string KPXHSBColorPickerTabView::labelText(int channel) const {
    auto strings = kpx::HostStrings();
    // Without host strings the labels are empty.
    if (!strings) return {};
    switch (channel) {
    case 1: return strings->hsbColorPickerViewHLabel();
    case 2: return strings->hsbColorPickerViewSLabel();
    default: return strings->hsbColorPickerViewBLabel();
    }
}
