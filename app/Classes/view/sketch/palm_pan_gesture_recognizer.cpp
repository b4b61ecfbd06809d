/*
 * Turns raw touch moves into a pan translation that leaves out sudden jumps. touchesMoved averages
 * the steps of the touches it is given and adds the mean to translation_ unless it is far longer
 * than the last accepted step; touchesBegan and touchesEnded keep the touch count that decides
 * when the pan ends.
 */
#include "app/Classes/view/sketch/palm_pan_gesture_recognizer.h"

#include <cmath>

#include "platform/uikit/view.h"

void PalmPanGestureRecognizer::touchesBegan(const ui::TouchSet& touches, ui::Event*) {
    numTouches_ += static_cast<unsigned>(touches.size());
}

void PalmPanGestureRecognizer::touchesMoved(const ui::TouchSet& touches, ui::Event*) {
    setState(state() == ui::GestureRecognizerState::Possible ? ui::GestureRecognizerState::Began
                                                             : ui::GestureRecognizerState::Changed);
    if (touches.empty()) return;
    const auto v = view();
    double dx = 0, dy = 0;
    for (const ui::TouchPtr& touch : touches) {
        const cg::Point now = touch->locationInView(v.get());
        const cg::Point before = touch->previousLocationInView(v.get());
        dx += double(now.x) - double(before.x);
        dy += double(now.y) - double(before.y);
    }
    dx /= double(touches.size());
    dy /= double(touches.size());
    const float length = float(std::hypot(dx, dy));
    // A rejected step leaves lastDistance_ alone, so the limit still comes from the last accepted
    // one: after a step of 5, a mean step of 24 counts and one of 25 does not.
    if (length < lastDistance_ + kJumpDistance) {
        lastDistance_ = length;
        translation_.x += cg::Float(dx);
        translation_.y += cg::Float(dy);
    }
}

void PalmPanGestureRecognizer::touchesEnded(const ui::TouchSet& touches, ui::Event*) {
    const auto ended = static_cast<unsigned>(touches.size());
    const unsigned before = numTouches_;
    // The count is unsigned, so it stops at zero instead of wrapping.
    numTouches_ = ended >= before ? 0 : before - ended;
    if (ended >= before) setState(ui::GestureRecognizerState::Ended);
}

void PalmPanGestureRecognizer::touchesCancelled(const ui::TouchSet&, ui::Event*) {
    setState(ui::GestureRecognizerState::Cancelled);
}

void PalmPanGestureRecognizer::reset() {
    translation_ = {0, 0};
    numTouches_ = 0;
    lastDistance_ = 0;
}
