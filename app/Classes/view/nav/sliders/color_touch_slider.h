#pragma once
// A transparent touch area over a flyout's colour button: a tap opens the colour picker, a press held for
// 0.2 s opens the mini colour slider and a drag then moves along it, and a touch that comes down in the
// button's lower-left triangle (where the previous colour is drawn) is reported as such.

#include <memory>

#include "platform/uikit/view.h"

class ColorTouchSliderDelegate {
public:
    virtual ~ColorTouchSliderDelegate() = default;
    virtual void colorSliderTouchesBegan(bool onPreviousColor) {}
    virtual void colorSliderShowMiniColorSlider(bool show) {}
    // The vertical offset from where the touch came down, positive downwards; only while the mini slider is open.
    virtual void colorSliderTouchesMoved(float dy) {}
    virtual void colorSliderTap() {}
    // Always the last message of a touch.
    virtual void colorSliderTouchesEnded() {}
};

class ColorTouchSlider : public ui::View {
public:
    static constexpr double kPressDelay = 0.2;

    explicit ColorTouchSlider(const cg::Rect& frame);

    std::shared_ptr<ColorTouchSliderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ColorTouchSliderDelegate>& delegate) { delegate_ = delegate; }
    cg::Point touchDownPt() const { return touchDownPt_; }
    bool colorSliderVisible() const { return colorSliderVisible_; }

    // Strictly below the diagonal from the top-left to the bottom-right corner.
    bool isPointInLowerLeftTriangle(cg::Point point) const;

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

private:
    void colorSliderTimerComplete();
    void stopPressTimer();

    std::weak_ptr<ColorTouchSliderDelegate> delegate_;
    cg::Point touchDownPt_;
    bool colorSliderVisible_ = false;
};
