/*
 * Lets a touch on a control drive a slider elsewhere, through the delegate. touchesBegan records
 * the starting point and value, and touchesMoved derives each new value from those, so rounding
 * does not build up between moves. touchMoveCalled_ separates a drag from a tap and decides what
 * touchesEnded does with the slider.
 */
#include "app/Classes/view/nav/sliders/touch_slider.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/view/nav/sliders/base_slider.h"

namespace {

// Below this distance from where it came down a touch is still a tap.
constexpr cg::Float kDragThreshold = 5;

}  // namespace

TouchSlider::TouchSlider(const cg::Rect& frame) : ui::View(frame) { setBackgroundColor(cg::Color::clear()); }

void TouchSlider::awakeFromNib() {
    touchDownPt_ = {};
    setUserInteractionEnabled(true);
}

void TouchSlider::touchesBegan(const ui::TouchSet& touches, ui::Event*) {
    if (!isUserInteractionEnabled() || touches.empty()) return;
    touchMoveCalled_ = false;
    touchDownPt_ = touches.front()->locationInView(this);
    auto delegate = touchSliderDelegate();
    if (!delegate) return;
    // The delegate hears of the touch before it is asked for the starting value.
    delegate->touchSliderTouchesBeganFor(*this);
    startValue_ = delegate->touchSliderGetValueFor(*this);
}

void TouchSlider::touchesMoved(const ui::TouchSet& touches, ui::Event*) {
    if (!isUserInteractionEnabled() || touches.empty()) return;
    const cg::Point p = touches.front()->locationInView(this);
    cg::Point offset{std::fabs(p.x - touchDownPt_.x), p.y - touchDownPt_.y};
    // Compares squares: an offset of (3, 3) gives 18, below 25, and is still a tap; (3, 4) gives
    // 25 and starts a drag. After that the flag keeps the drag going even close to the start.
    if (!touchMoveCalled_ && offset.x * offset.x + offset.y * offset.y < kDragThreshold * kDragThreshold) return;
    touchMoveCalled_ = true;
    auto delegate = touchSliderDelegate();
    if (delegate) delegate->touchSliderShowSliderForShowFlag(*this, true);
    BaseSlider::vernierAdjust(&offset);
    float value = startValue_;
    if (sliderSize_.height > 0 && sliderMaxValue_ > 0) {
        // Downward offsets are positive, hence the minus. With a height of 300 and a maximum of
        // 60, one unit takes 5 points, so an adjusted offset of -50 raises 20 to 30.
        value = startValue_ - static_cast<float>(offset.y / (sliderSize_.height / sliderMaxValue_));
    }
    // std::clamp requires its lower bound not to exceed the upper, which the inner max ensures.
    value = std::clamp(value, sliderMinValue_, std::max(sliderMinValue_, sliderMaxValue_));
    if (delegate) delegate->touchSliderMoveDraggerForSliderValue(*this, value);
}

void TouchSlider::touchesEnded(const ui::TouchSet&, ui::Event*) {
    if (!isUserInteractionEnabled()) return;
    if (auto delegate = touchSliderDelegate()) {
        delegate->touchSliderTouchesEndedFor(*this);
        if (touchMoveCalled_) delegate->touchSliderShowSliderForShowFlag(*this, false);
        else delegate->touchSliderToggleVisibilityFor(*this);
    }
    touchDownPt_ = {};
}

void TouchSlider::touchesCancelled(const ui::TouchSet&, ui::Event*) {
    if (!isUserInteractionEnabled()) return;
    if (auto delegate = touchSliderDelegate()) {
        delegate->touchSliderTouchesEndedFor(*this);
        // A cancelled touch hides the slider even without a drag and never toggles it.
        delegate->touchSliderShowSliderForShowFlag(*this, false);
    }
    touchDownPt_ = {};
}
