#pragma once
// The opacity slider, in percent (1..100, continuous): the active brush's opacity, or the paint bucket's.
// It follows the active brush's opacity in both modes, re-reading its own value on each change.

#include <memory>

#include "app/Classes/view/nav/sliders/base_slider.h"
#include "platform/foundation/observer_token.h"

class OpacitySlider : public BaseSlider {
public:
    static constexpr const char* kInterfaceFile = "OpacitySlider";

    explicit OpacitySlider(const cg::Rect& frame) : BaseSlider(frame) {}
    static std::shared_ptr<OpacitySlider> createOpacitySliderForActiveBrush() { return createOpacitySlider(true); }
    static std::shared_ptr<OpacitySlider> createOpacitySliderForPaintBucket() { return createOpacitySlider(false); }
    static std::shared_ptr<OpacitySlider> createOpacitySlider(bool forBrush);
    static void registerInterfaceFiles();

    bool opacityForBrush() const { return opacityForBrush_; }
    void setOpacityForBrush(bool forBrush) { opacityForBrush_ = forBrush; }

    void setIndicatorAndSizeUpdateModel(float y, bool updateModel) override;
    float getSliderValue() const override;

    // Shows an opacity in percent without touching the model; the readout shows it itself.
    void setOpacity(float percent);
    void setLabel(float value);
    void addObservers();
    void removeObservers();
    bool isObserving() const { return observation_.isActive(); }

protected:
    void awakeFromNib() override;

private:
    void writeModel(float opacity);

    bool opacityForBrush_ = false;
    ns::ObserverToken observation_;
};
