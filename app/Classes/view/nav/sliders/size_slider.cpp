/*
 * Connects the brush size in the model with a dragger and a text readout. Touch positions pass
 * through setIndicatorAndSizeUpdateModel, which snaps them to a step and may write them by
 * command. Model changes arrive through the observer and setBrushSize, which only updates the
 * display. getSliderValue supplies the starting size when the builder calls awakeFromNib.
 */
#include "app/Classes/view/nav/sliders/size_slider.h"

#include <cmath>

#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/view/nav/nav_constants.h"
#include "app/Classes/view/nav/sliders/slider_steps.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "platform/foundation/format.h"

void SizeSlider::registerInterfaceFiles() {
    kpx::UIViewRegisterNib(kInterfaceFile, [] {
        auto slider = std::make_shared<SizeSlider>(cg::Rect{0, 0, kWidth, kHeight});
        buildParts(*slider, {"slider_bg_left.png", "slider_bg_right.png"});
        // Runs after buildParts, since waking up places the dragger and fills in the label.
        slider->awakeFromNib();
        return slider;
    });
}

std::shared_ptr<SizeSlider> SizeSlider::createSizeSlider() {
    if (!kpx::UIViewHasNib(kInterfaceFile)) registerInterfaceFiles();
    return std::dynamic_pointer_cast<SizeSlider>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
}

void SizeSlider::awakeFromNib() {
    BaseSlider::awakeFromNib();
    if (sliderIndicator()) sliderIndicator()->setAlpha(1.0);
    setBrushSize(getSliderValue());
    addObservers();
}

void SizeSlider::setIndicatorAndSizeUpdateModel(float y, bool updateModel) {
    // 7.7 doubles to 15.4, rounds to 15 and becomes 7.5; 7.75 gives 15.5, rounds to 16 and becomes
    // 8.
    const float value = slider_steps::nearestHalf(
        calculateSliderValueMaxValueMinValue(y, NavConstants::kSizeSliderMaxValue(), NavConstants::kSizeSliderMinValue()));
    setLabel(value);
    if (updateModel) writeModel(value);
}

float SizeSlider::getSliderValue() const {
    auto brush = tool_settings::activeBrushSettings();
    // Zero stands for a missing brush and lies below the slider's normal range.
    return brush ? brush->brushSize() : 0.0f;
}

void SizeSlider::setBrushSize(float size) {
    // With true here, the observer's call would answer each size change with a new size command.
    moveDraggerMaxValueUpdateModel(size, NavConstants::kSizeSliderMaxValue(), false);
    // Prints the given size itself, so a model value that is not a multiple of 0.5 is not snapped
    // in the readout.
    setLabel(size);
}

void SizeSlider::setLabel(float value) {
    if (sliderLabel()) sliderLabel()->setText(ns::localizedFormat("%.1f", value));
}

void SizeSlider::addObservers() {
    if (isObserving()) return;
    // The callback holds only a weak reference, so observing does not keep the slider alive.
    std::weak_ptr<SizeSlider> weak = std::static_pointer_cast<SizeSlider>(shared_from_this());
    observation_ = tool_settings::observeModel("instance.appData.activeBrushSettings.brushSize", [weak] {
        if (auto self = weak.lock()) {
            auto brush = tool_settings::activeBrushSettings();
            self->setBrushSize(brush ? brush->brushSize() : 0.0f);
        }
    });
}

void SizeSlider::removeObservers() { observation_.remove(); }

void SizeSlider::writeModel(float size) { BrushSizeCommand::performWithBrushSize(size); }
