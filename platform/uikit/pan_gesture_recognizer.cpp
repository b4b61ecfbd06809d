/*
 * Recognises a drag by following the centroid of the touching fingers. The translation is kept in
 * window coordinates as the centroid minus origin_, and origin_ is shifted to hold it steady when
 * fingers join or leave a running drag. Moves update translation and velocity first and the state
 * afterwards, so whoever reacts to the state reads current values.
 */
#include <cmath>

#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/view.h"

namespace ui {

namespace {
// Converts a vector from window coordinates into a view's.
cg::Point vectorInView(cg::Point v, const View* view) {
    if (!view) return v;
    // Converting the zero point as well and subtracting cancels the view's offset and keeps its
    // scale or rotation. For a plain view at (100, 50), the vector (10, 0) maps to (-90, -50) and
    // zero to (-100, -50), which leaves (10, 0).
    cg::Point a = view->convertPointFromView({0, 0}, nullptr);
    cg::Point b = view->convertPointFromView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}
cg::Point vectorFromView(cg::Point v, const View* view) {
    if (!view) return v;
    cg::Point a = view->convertPointToView({0, 0}, nullptr);
    cg::Point b = view->convertPointToView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}
}  // namespace

cg::Point PanGestureRecognizer::centroid() const { return locationInView(nullptr); }

cg::Point PanGestureRecognizer::translationInView(const View* view) const { return vectorInView(translation_, view); }

void PanGestureRecognizer::setTranslation(cg::Point t, const View* view) {
    translation_ = vectorFromView(t, view);
    cg::Point c = centroid();
    // With the centroid at (120, 80), setting (0, 0) moves origin_ there, so a move to (125, 80)
    // then reports (5, 0).
    origin_ = {c.x - translation_.x, c.y - translation_.y};
    velocity_ = {0, 0};
}

cg::Point PanGestureRecognizer::velocityInView(const View* view) const { return vectorInView(velocity_, view); }

void PanGestureRecognizer::rebase() {
    // The centroid jumps when a finger comes or goes; the translation must not.
    cg::Point c = centroid();
    origin_ = {c.x - translation_.x, c.y - translation_.y};
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, Event* event) {
    if (!tracking_) {
        tracking_ = true;
        translation_ = {0, 0};
        lastTime_ = touches.front()->timestamp();
    }
    // Too many fingers fail the gesture only before it has begun; a running drag accepts them and
    // just rebases.
    if (state() == GestureRecognizerState::Possible && numberOfTouches() > maxTouches_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    rebase();
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, Event*) {
    cg::Point c = centroid();
    cg::Point t{c.x - origin_.x, c.y - origin_.y};
    double now = touches.front()->timestamp();
    double dt = now - lastTime_;
    // Speed over the last move alone: from 20 to 30 in 0.02 is 500. With no time passed the
    // previous velocity stays, which avoids dividing by zero.
    if (dt > 0) velocity_ = {(t.x - translation_.x) / dt, (t.y - translation_.y) / dt};
    lastTime_ = now;
    translation_ = t;
    auto n = numberOfTouches();
    if (state() == GestureRecognizerState::Possible) {
        if (n >= minTouches_ && n <= maxTouches_ && std::hypot(t.x, t.y) >= kHysteresis)
            setState(GestureRecognizerState::Began);
    } else if (gestureRunning(state())) {
        setState(GestureRecognizerState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, Event*) {
    // The ended touches are still counted in numberOfTouches(); the min stops the unsigned
    // subtraction from wrapping.
    std::size_t left = numberOfTouches() - std::min(numberOfTouches(), touches.size());
    if (gestureRunning(state())) {
        if (left < minTouches_) setState(GestureRecognizerState::Ended);
        else {
            // Keep going with the remaining fingers, from where the centroid now is.
            cg::Point sum{0, 0};
            // rebase() would not do here, as touches() still holds the lifted fingers. With
            // fingers at x = 100 and 200 and a translation of 30, lifting the second puts origin_
            // at 70.
            for (auto& t : this->touches())
                if (std::find(touches.begin(), touches.end(), t) == touches.end()) {
                    sum.x += t->windowLocation().x;
                    sum.y += t->windowLocation().y;
                }
            origin_ = {sum.x / left - translation_.x, sum.y / left - translation_.y};
        }
    } else if (left == 0) {
        setState(GestureRecognizerState::Failed);
    }
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, Event*) {
    setState(gestureRunning(state()) ? GestureRecognizerState::Cancelled : GestureRecognizerState::Failed);
}

void PanGestureRecognizer::reset() {
    tracking_ = false;
    translation_ = {0, 0};
    velocity_ = {0, 0};
}

}  // namespace ui
