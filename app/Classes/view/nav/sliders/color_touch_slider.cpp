/*
 * Turns one touch into delegate messages by racing it against a run loop timer. touchesBegan
 * clears colorSliderVisible_ and schedules the selector; if it fires first, the flag turns true
 * and later moves are reported as drags. touchesEnded reads the same flag to choose between hiding
 * the mini slider and reporting a tap.
 */
#include "app/Classes/view/nav/sliders/color_touch_slider.h"

#include "platform/foundation/run_loop.h"

namespace {

constexpr const char* kTimerSelector = "colorSliderTimerComplete";

}  // namespace

ColorTouchSlider::ColorTouchSlider(const cg::Rect& frame) : ui::View(frame) {
    setBackgroundColor(cg::Color::clear());
    registerSelector(kTimerSelector, [this] { colorSliderTimerComplete(); });
}

// Cross-multiplying avoids a division, so a zero width needs no special case. In a 40 by 40 frame,
// (10, 30) gives 1200 - 400 = 800 and is inside; (20, 20) gives 0 and is not.
bool ColorTouchSlider::isPointInLowerLeftTriangle(cg::Point point) const {
    const cg::Rect f = frame();
    return point.y * f.width() - point.x * f.height() > 0;
}

void ColorTouchSlider::touchesBegan(const ui::TouchSet& touches, ui::Event*) {
    if (touches.empty()) return;
    colorSliderVisible_ = false;
    // Drops a request still pending from an earlier touch, so only one timer can fire.
    stopPressTimer();
    ns::RunLoop::main().performAfterDelay(self(), kTimerSelector, kPressDelay);
    touchDownPt_ = touches.front()->locationInView(this);
    if (auto d = delegate()) d->colorSliderTouchesBegan(isPointInLowerLeftTriangle(touchDownPt_));
}

void ColorTouchSlider::colorSliderTimerComplete() {
    colorSliderVisible_ = true;
    if (auto d = delegate()) d->colorSliderShowMiniColorSlider(true);
}

void ColorTouchSlider::touchesMoved(const ui::TouchSet& touches, ui::Event*) {
    if (touches.empty()) return;
    const cg::Point p = touches.front()->locationInView(this);
    if (colorSliderVisible_) {
        if (auto d = delegate()) d->colorSliderTouchesMoved(static_cast<float>(p.y - touchDownPt_.y));
    } else if (!bounds().contains(p)) {
        // Leaving the bounds before the delay is over gives up the long press; once the slider is
        // open, the bounds no longer matter.
        stopPressTimer();
    }
}

void ColorTouchSlider::touchesEnded(const ui::TouchSet&, ui::Event*) {
    auto d = delegate();
    if (colorSliderVisible_) {
        if (d) d->colorSliderShowMiniColorSlider(false);
    } else {
        if (d) d->colorSliderTap();
        stopPressTimer();
    }
    if (d) d->colorSliderTouchesEnded();
    touchDownPt_ = {};
}

void ColorTouchSlider::touchesCancelled(const ui::TouchSet&, ui::Event*) {
    stopPressTimer();
    if (auto d = delegate()) {
        d->colorSliderShowMiniColorSlider(false);
        d->colorSliderTouchesEnded();
    }
    touchDownPt_ = {};
}

void ColorTouchSlider::stopPressTimer() { ns::RunLoop::main().cancelPreviousPerformRequests(self(), kTimerSelector); }
