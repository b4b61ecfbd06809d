#pragma once
// The eraser size slider: 0.5..60 in steps of 0.5, written through the eraser size command. It does not
// follow the model; its flyout places it when it shows it.

#include <memory>

#include "app/Classes/view/nav/sliders/base_slider.h"

class EraserSlider : public BaseSlider {
public:
    static constexpr const char* kInterfaceFile = "EraserSlider";

    explicit EraserSlider(const cg::Rect& frame) : BaseSlider(frame) {}
    static std::shared_ptr<EraserSlider> createEraserSlider();
    static void registerInterfaceFiles();

    void setIndicatorAndSizeUpdateModel(float y, bool updateModel) override;
    float getSliderValue() const override;

protected:
    void awakeFromNib() override;

private:
    void writeModel(float size);
};
