/*
 * Maps the dragger's position to an eraser size and back, on top of the track and dragger handling
 * in BaseSlider. Creation goes through a nib registry: the registered builder makes the parts,
 * then awakeFromNib places the dragger at the model's current size.
 */
#include "app/Classes/view/nav/sliders/eraser_slider.h"

#include "app/Classes/control/commands/eraser_and_bucket_commands.h"
#include "app/Classes/view/nav/nav_constants.h"
#include "app/Classes/view/nav/sliders/slider_steps.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "platform/foundation/format.h"

void EraserSlider::registerInterfaceFiles() {
    kpx::UIViewRegisterNib(kInterfaceFile, [] {
        auto slider = std::make_shared<EraserSlider>(cg::Rect{0, 0, kWidth, kHeight});
        buildParts(*slider, {"slider_bg_left.png", "slider_bg_right.png"});
        slider->awakeFromNib();
        return slider;
    });
}

std::shared_ptr<EraserSlider> EraserSlider::createEraserSlider() {
    // Registers the builder on first use only; later calls reuse it.
    if (!kpx::UIViewHasNib(kInterfaceFile)) registerInterfaceFiles();
    return std::dynamic_pointer_cast<EraserSlider>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
}

void EraserSlider::awakeFromNib() {
    BaseSlider::awakeFromNib();
    // Passing false keeps this placement from issuing an eraser size command.
    moveDraggerMaxValueUpdateModel(getSliderValue(), NavConstants::kEraserSliderMaxValue(), false);
    if (sliderIndicator()) sliderIndicator()->setAlpha(1.0);
}

void EraserSlider::setIndicatorAndSizeUpdateModel(float y, bool updateModel) {
    // Snapping comes before both uses, so readout and model get the same number: 12.3 doubles to
    // 24.6, rounds to 25 and becomes 12.5.
    const float value = slider_steps::nearestHalf(calculateSliderValueMaxValueMinValue(
        y, NavConstants::kEraserSliderMaxValue(), NavConstants::kEraserSliderMinValue()));
    if (sliderLabel()) sliderLabel()->setText(ns::localizedFormat("%.1f", value));
    if (updateModel) writeModel(value);
}

float EraserSlider::getSliderValue() const {
    auto data = tool_settings::appData();
    return data ? data->eraserSize() : 0.0f;
}

void EraserSlider::writeModel(float size) { EraserSizeCommand::performWithEraserSize(size); }
