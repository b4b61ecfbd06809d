#pragma once
// A transparent touch area over a flyout's size, opacity or eraser button: a tap shows or hides the
// setting's slider, and a vertical drag changes the value at once (at the slider's own rate, with its fine
// adjustment), the slider shown while the drag lasts. Everything it changes goes through its delegate.

#include <memory>

#include "platform/uikit/view.h"

class TouchSlider;

// Every message names the touch slider, so that one flyout can tell its touch sliders apart.
class TouchSliderDelegate {
public:
    virtual ~TouchSliderDelegate() = default;
    virtual void touchSliderTouchesBeganFor(TouchSlider& slider) {}
    // The setting's current value in slider units.
    virtual float touchSliderGetValueFor(TouchSlider& slider) { return 0; }
    virtual void touchSliderShowSliderForShowFlag(TouchSlider& slider, bool show) {}
    virtual void touchSliderMoveDraggerForSliderValue(TouchSlider& slider, float value) {}
    virtual void touchSliderTouchesEndedFor(TouchSlider& slider) {}
    virtual void touchSliderToggleVisibilityFor(TouchSlider& slider) {}
};

class TouchSlider : public ui::View {
public:
    explicit TouchSlider(const cg::Rect& frame);

    std::shared_ptr<TouchSliderDelegate> touchSliderDelegate() const { return delegate_.lock(); }
    void setTouchSliderDelegate(const std::shared_ptr<TouchSliderDelegate>& delegate) { delegate_ = delegate; }
    float sliderMinValue() const { return sliderMinValue_; }
    void setSliderMinValue(float value) { sliderMinValue_ = value; }
    float sliderMaxValue() const { return sliderMaxValue_; }
    void setSliderMaxValue(float value) { sliderMaxValue_ = value; }
    // The track a drag maps onto: a drag over its full height changes the value by the maximum.
    cg::Size sliderSize() const { return sliderSize_; }
    void setSliderSize(cg::Size size) { sliderSize_ = size; }
    float startValue() const { return startValue_; }
    cg::Point touchDownPt() const { return touchDownPt_; }
    bool touchMoveCalled() const { return touchMoveCalled_; }

    void setSliderEnabled(bool enabled) { setUserInteractionEnabled(enabled); }
    // Set-up once placed by its flyout's interface file.
    void awakeFromNib();

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

private:
    std::weak_ptr<TouchSliderDelegate> delegate_;
    float sliderMinValue_ = 0;
    float sliderMaxValue_ = 0;
    cg::Size sliderSize_;
    float startValue_ = 0;
    cg::Point touchDownPt_;
    bool touchMoveCalled_ = false;
};
