/*
 * Recognises a quick, mostly straight swipe by comparing where the fingers are with where and when
 * the last one landed. It goes from Possible straight to Ended once an allowed direction
 * qualifies, and fails when time runs out or a finger lifts first.
 */
#include <cmath>

#include "platform/uikit/gesture_recognizers.h"

namespace ui {

namespace {
constexpr double kMinimumDistance = 50;
constexpr double kMaximumDuration = 0.5;
}  // namespace

void SwipeGestureRecognizer::touchesBegan(const TouchSet& touches, Event*) {
    if (numberOfTouches() > static_cast<std::size_t>(touchesRequired_)) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    // Runs for each new finger, so a two-finger swipe is measured from the landing of the second.
    start_ = locationInView(nullptr);
    startTime_ = touches.front()->timestamp();
    started_ = true;
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet& touches, Event*) {
    if (!started_ || state() != GestureRecognizerState::Possible) return;
    if (numberOfTouches() != static_cast<std::size_t>(touchesRequired_)) return;
    cg::Point p = locationInView(nullptr);
    double dx = p.x - start_.x, dy = p.y - start_.y;
    // Checked before distance: a move arriving after 0.6 seconds fails the swipe however far it
    // went.
    if (touches.front()->timestamp() - startTime_ > kMaximumDuration) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    auto along = [&](unsigned dir) {
        switch (dir) {
            case SwipeGestureRecognizerDirectionRight: return dx;
            case SwipeGestureRecognizerDirectionLeft: return -dx;
            case SwipeGestureRecognizerDirectionUp: return -dy;
            default: return dy;
        }
    };
    for (unsigned dir : {SwipeGestureRecognizerDirectionRight, SwipeGestureRecognizerDirectionLeft,
                         SwipeGestureRecognizerDirectionUp, SwipeGestureRecognizerDirectionDown}) {
        if (!(direction_ & dir)) continue;
        double a = along(dir);
        bool horizontal = dir == SwipeGestureRecognizerDirectionRight || dir == SwipeGestureRecognizerDirectionLeft;
        double across = std::fabs(horizontal ? dy : dx);
        // Drift may be at most half the distance: 60 to the right passes with 30 up or down, but
        // not with 31.
        if (a >= kMinimumDistance && across <= a / 2) {
            setState(GestureRecognizerState::Ended);
            return;
        }
    }
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, Event*) {
    if (state() == GestureRecognizerState::Possible) setState(GestureRecognizerState::Failed);
}

void SwipeGestureRecognizer::touchesCancelled(const TouchSet&, Event*) { setState(GestureRecognizerState::Failed); }

// Until the next touch begins, moves are ignored, so an old start point is not used.
void SwipeGestureRecognizer::reset() { started_ = false; }

}  // namespace ui
