#pragma once
// The brush size slider: 0.5..60 in steps of 0.5, written through the brush size command, following the
// active brush's size.

#include <memory>

#include "app/Classes/view/nav/sliders/base_slider.h"
#include "platform/foundation/observer_token.h"

class SizeSlider : public BaseSlider {
public:
    static constexpr const char* kInterfaceFile = "SizeSlider";

    explicit SizeSlider(const cg::Rect& frame) : BaseSlider(frame) {}
    static std::shared_ptr<SizeSlider> createSizeSlider();
    static void registerInterfaceFiles();

    void setIndicatorAndSizeUpdateModel(float y, bool updateModel) override;
    float getSliderValue() const override;

    // Shows a size without touching the model; the readout shows the size itself.
    void setBrushSize(float size);
    void setLabel(float value);
    void addObservers();
    void removeObservers();
    bool isObserving() const { return observation_.isActive(); }

protected:
    void awakeFromNib() override;

private:
    void writeModel(float size);
    ns::ObserverToken observation_;
};
