/*
 * Lays out three channel sliders with their labels and keeps them in step with one colour. An
 * incoming colour is converted, compared with the last one shown, and passed on to the strips and
 * markers it affects. A drag goes the other way: notifyChange builds a colour from all three
 * markers and gives it to the coordinator. currentColor_ is set in setSelectedColor alone, so a
 * drag does not alter it until the colour comes back. buildSubviews must run first, as the sliders
 * are used without null checks.
 */
#include "framework/Classes/uikit/colorPicker/kpx_channel_sliders_tab_view.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"
#include "framework/Classes/uikit/kpx_view_constants.h"

namespace {

struct SliderTabLayout {
    cg::Rect firstSlider;
    cg::Float gap;
    cg::Size labelBox;
    cg::Float labelY;
    cg::Rect verticalLine;
};

SliderTabLayout sliderTabLayout() {
    if (KPXViewConstants::layoutType() == 1) return {{20, 40, 94, 256}, 20, {30, 20}, 10, {0, 0, 1, 317}};
    return {{15, 33, 42, 256}, 8, {26, 20}, 8, {0, 0, 1, 309}};
}

}  // namespace

void KPXChannelSlidersTabView::buildSubviews() {
    const SliderTabLayout layout = sliderTabLayout();
    cg::Rect sliderFrame = layout.firstSlider;
    for (int channel = 1; channel <= 3; ++channel) {
        const std::size_t i = static_cast<std::size_t>(channel - 1);
        sliders_[i] = makeSlider(channel, sliderFrame);
        addSubview(sliders_[i]);
        // Centres the label box over its slider: in layout 1 the first box starts at 20 + 94 / 2 -
        // 30 / 2 = 52.
        auto box = ui::View::make({sliderFrame.origin.x + sliderFrame.size.width / 2 - layout.labelBox.width / 2,
                                   layout.labelY, layout.labelBox.width, layout.labelBox.height});
        kpx::UIViewApplyRoundedCornersMaskWithBorder(*box, 10, kpx::UIColorWithHex(0x000000, 0.1f), 1);
        addSubview(box);
        labels_[i] = createLabelLabelString(box->bounds(), labelText(channel));
        box->addSubview(labels_[i]);
        // In layout 1 the sliders start at x = 20, 134 and 248.
        sliderFrame.origin.x += layout.gap + sliderFrame.size.width;
    }
    verticalLineView_ = ui::View::make(layout.verticalLine);
    verticalLineView_->setBackgroundColor(kpx::UIColorWithHex(0x000000, 0.1f));
    addSubview(verticalLineView_);
}

std::shared_ptr<ui::Label> KPXChannelSlidersTabView::createLabelLabelString(const cg::Rect& frame,
                                                                          const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(KPXViewConstants::uiBoldFontWithSize(13));
    label->setTextColor(kpx::UIColorWithHex(0x4D4D4D, 1));
    label->setTextAlignment(cg::TextAlignment::Center);
    return label;
}

void KPXChannelSlidersTabView::setSelectedColor(const KPXColorValuePtr& color) {
    if (!color) return;
    KPXColorValuePtr c = color;
    // Components can be compared channel by channel only within one space.
    if (c->colorSpace() != tabSpace()) c = tabSpace()->convert(*c);
    std::array<bool, 3> changed{};
    // The first colour counts as a change in all three channels.
    for (int i = 0; i < 3; ++i) changed[i] = !currentColor_ || currentColor_->component(i) != c->component(i);
    for (int s = 1; s <= 3; ++s) {
        for (int ch = 1; ch <= 3; ++ch) {
            if (changed[ch - 1] && stripReadsChannel(s, ch)) {
                sliders_[s - 1]->redraw(c);
                // One changed channel is reason enough; going on would ask for the same strip
                // again.
                break;
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        // A marker whose channel is unchanged stays exactly where it is, without a round trip
        // through its value.
        if (changed[i]) sliders_[i]->setMarkerValue(c->component(i));
    }
    currentColor_ = c;
}

KPXColorValuePtr KPXChannelSlidersTabView::selectedColor() {
    return colorWithComponents(sliders_[0]->markerValue(), sliders_[1]->markerValue(), sliders_[2]->markerValue());
}

// Which slider moved does not matter, since the new colour is read from all three markers.
void KPXChannelSlidersTabView::notifyChange(KPXBaseColorPickerSlider&) {
    if (auto coordinator = colorPickerViewCoordinator()) coordinator->selectColor(selectedColor());
}
