#include "platform/host/two_finger_gesture.h"

#include <cmath>

namespace host {

TwoFingerGesture::~TwoFingerGesture() {
    if (quietTimer_) quietTimer_->invalidate();
}

bool TwoFingerGesture::begin(const ui::ScreenPtr& screen, cg::Point centre) {
    if (isActive()) return true;
    auto window = ui::Window::windowAtScreenPoint(screen, centre);
    if (!window) return false;
    window_ = window;
    centre_ = centre;
    half_ = {kSpan / 2, 0};
    fingers_ = {std::make_shared<ui::Touch>(), std::make_shared<ui::Touch>()};
    const cg::Rect f = window->frame();
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -1 : 1;
        fingers_[i]->setPhase(ui::TouchPhase::Began);
        fingers_[i]->resetLocation({centre.x + side * half_.x - f.origin.x, centre.y + side * half_.y - f.origin.y});
    }
    send();
    return true;
}

void TwoFingerGesture::pan(cg::Point delta) {
    if (!isActive()) return;
    centre_ = {centre_.x + delta.x, centre_.y + delta.y};
    moved();
}

void TwoFingerGesture::zoom(double factor) {
    if (!isActive() || !(factor > 0) || !std::isfinite(factor)) return;
    // The fingers never meet, however far the user pinches.
    const double length = std::hypot(half_.x, half_.y);
    const double newLength = std::max(1.0, length * factor);
    half_ = {half_.x / length * newLength, half_.y / length * newLength};
    moved();
}

void TwoFingerGesture::rotate(double radians) {
    if (!isActive() || !std::isfinite(radians)) return;
    const double c = std::cos(radians), s = std::sin(radians);
    half_ = {half_.x * c - half_.y * s, half_.x * s + half_.y * c};
    moved();
}

void TwoFingerGesture::moved() {
    auto window = window_.lock();
    if (!window) {
        fingers_.clear();
        return;
    }
    const cg::Rect f = window->frame();
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -1 : 1;
        fingers_[i]->setPhase(ui::TouchPhase::Moved);
        fingers_[i]->setWindowLocation(
            {centre_.x + side * half_.x - f.origin.x, centre_.y + side * half_.y - f.origin.y});
    }
    send();
}

void TwoFingerGesture::end(bool cancelled) {
    if (quietTimer_) {
        quietTimer_->invalidate();
        quietTimer_.reset();
    }
    if (!isActive()) return;
    for (auto& t : fingers_) {
        t->setPhase(cancelled ? ui::TouchPhase::Cancelled : ui::TouchPhase::Ended);
        t->setWindowLocation(t->windowLocation());
    }
    send();
    fingers_.clear();
    window_.reset();
}

void TwoFingerGesture::endWhenQuiet() {
    if (quietTimer_) quietTimer_->invalidate();
    quietTimer_ = ns::Timer::scheduledTimer(kQuietEnd, false, [this](ns::Timer&) { end(); });
}

void TwoFingerGesture::send() {
    auto window = window_.lock();
    if (!window) return;
    auto fingers = fingers_;  // a recogniser's action may end the gesture
    window->sendTouches(fingers, ns::RunLoop::main().now());
}

}  // namespace host
