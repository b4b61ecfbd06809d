/*
 * Shows and edits an opacity in percent, while the model holds a fraction. opacityForBrush_
 * selects the source in getSliderValue and the command in writeModel, so both must see the same
 * mode. Model changes come in through the observer and setOpacity, which write nothing back; edits
 * go out through setIndicatorAndSizeUpdateModel.
 */
#include "app/Classes/view/nav/sliders/opacity_slider.h"

#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/control/commands/eraser_and_bucket_commands.h"
#include "app/Classes/view/nav/nav_constants.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "platform/foundation/format.h"

void OpacitySlider::registerInterfaceFiles() {
    kpx::UIViewRegisterNib(kInterfaceFile, [] {
        auto slider = std::make_shared<OpacitySlider>(cg::Rect{0, 0, kWidth, kHeight});
        buildParts(*slider, {"slider_bg_opacity_left.png", "slider_bg_opacity_right.png"});
        slider->awakeFromNib();
        return slider;
    });
}

std::shared_ptr<OpacitySlider> OpacitySlider::createOpacitySlider(bool forBrush) {
    if (!kpx::UIViewHasNib(kInterfaceFile)) registerInterfaceFiles();
    auto slider = std::dynamic_pointer_cast<OpacitySlider>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
    if (!slider) return nullptr;
    // The builder has already run awakeFromNib with the default bucket mode, so the mode is set
    // first and the value is then read again for it.
    slider->setOpacityForBrush(forBrush);
    slider->setOpacity(slider->getSliderValue());
    return slider;
}

void OpacitySlider::awakeFromNib() {
    BaseSlider::awakeFromNib();
    if (sliderIndicator()) sliderIndicator()->setAlpha(1.0);
    setUserInteractionEnabled(true);
    addObservers();
}

void OpacitySlider::setIndicatorAndSizeUpdateModel(float y, bool updateModel) {
    const float value = calculateSliderValueMaxValueMinValue(y, NavConstants::kOpacitySliderMaxValue(),
                                                             NavConstants::kOpacitySliderMinValue());
    setLabel(value);
    // Back to the model's scale: 35 percent is written as 0.35.
    if (updateModel) writeModel(value / 100);
}

float OpacitySlider::getSliderValue() const {
    if (opacityForBrush_) {
        auto brush = tool_settings::activeBrushSettings();
        return brush ? brush->opacity() * 100 : 0.0f;
    }
    auto bucket = tool_settings::paintBucketSettings();
    return bucket ? bucket->opacity() * 100 : 0.0f;
}

void OpacitySlider::setOpacity(float percent) {
    // The false matters because the observer calls this method: a model change must not trigger
    // another command.
    moveDraggerMaxValueUpdateModel(percent, NavConstants::kOpacitySliderMaxValue(), false);
    setLabel(percent);
}

void OpacitySlider::setLabel(float value) {
    // Rounds the text only; a value of 42.6 reads as 43 but is written as 0.426.
    if (sliderLabel()) sliderLabel()->setText(ns::localizedFormat("%.f", value));
}

void OpacitySlider::addObservers() {
    // Keeps a repeated call from registering again while an observation is active.
    if (isObserving()) return;
    std::weak_ptr<OpacitySlider> weak = std::static_pointer_cast<OpacitySlider>(shared_from_this());
    // Both modes watch the active brush: a bucket slider then re-reads the bucket's own opacity.
    observation_ = tool_settings::observeModel("instance.appData.activeBrushSettings.opacity", [weak] {
        if (auto self = weak.lock()) self->setOpacity(self->getSliderValue());
    });
}

void OpacitySlider::removeObservers() { observation_.remove(); }

void OpacitySlider::writeModel(float opacity) {
    if (opacityForBrush_) BrushOpacityCommand::performWithOpacity(opacity);
    else PaintBucketOpacityCommand::performWithOpacity(opacity);
}
