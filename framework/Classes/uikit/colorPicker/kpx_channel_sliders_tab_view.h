#pragma once
// What the RGB and HSB tabs share: three channel sliders side by side under round channel labels, a rule
// at the left edge, and the update rule. A colour shown is first expressed in the tab's own space; only
// the markers of channels that changed move, and only the strips that read a changed channel are painted
// again. A moved marker is reported to the coordinator as a newly picked colour, which the coordinator
// echoes back. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "framework/Classes/uikit/colorPicker/kpx_base_color_picker_slider.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view_coordinator.h"
#include "platform/uikit/label.h"

class KPXChannelSlidersTabView : public ui::View, public KPXSliderBasedColorPickerTab {
public:
    // Nil is ignored.
    void setSelectedColor(const KPXColorValuePtr& color) override;
    // A new value of the three markers, in the tab's space.
    KPXColorValuePtr selectedColor() override;
    void notifyChange(KPXBaseColorPickerSlider& slider) override;

    // A centred bold label in the tab's label colour.
    static std::shared_ptr<ui::Label> createLabelLabelString(const cg::Rect& frame, const std::string& text);

    void setColorPickerViewCoordinator(std::weak_ptr<KPXColorPickerViewCoordinator> coordinator) {
        coordinator_ = std::move(coordinator);
    }
    std::shared_ptr<KPXColorPickerViewCoordinator> colorPickerViewCoordinator() const { return coordinator_.lock(); }
    // The colour last shown, in the tab's space; null before the first.
    const KPXColorValuePtr& currentColor() const { return currentColor_; }
    const ui::ViewPtr& verticalLineView() const { return verticalLineView_; }
    // Left to right.
    const std::array<std::shared_ptr<KPXBaseColorPickerSlider>, 3>& sliders() const { return sliders_; }
    const std::array<std::shared_ptr<ui::Label>, 3>& labels() const { return labels_; }

protected:
    explicit KPXChannelSlidersTabView(const cg::Rect& frame) : ui::View(frame) {}

    virtual KPXColorSpacePtr tabSpace() const = 0;
    virtual KPXColorValuePtr colorWithComponents(float c0, float c1, float c2) const = 0;
    // Channel 1, 2 or 3.
    virtual std::shared_ptr<KPXBaseColorPickerSlider> makeSlider(int channel, const cg::Rect& frame) = 0;
    virtual std::string labelText(int channel) const = 0;
    // Whether the strip of slider `slider` (1 to 3) shows channel `channel`'s value.
    virtual bool stripReadsChannel(int slider, int channel) const = 0;

    // Lays out the sliders, labels and rule; the factories call it once the tab is shared.
    void buildSubviews();

private:
    std::array<std::shared_ptr<KPXBaseColorPickerSlider>, 3> sliders_;
    std::array<std::shared_ptr<ui::Label>, 3> labels_;
    ui::ViewPtr verticalLineView_;
    KPXColorValuePtr currentColor_;
    std::weak_ptr<KPXColorPickerViewCoordinator> coordinator_;
};
