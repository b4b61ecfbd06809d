/*
 * Recognises a press held in place by means of a delayed block on the main run loop. touchesBegan
 * schedules the block once the required number of touches is down. If the gesture is still
 * Possible when the delay ends, the block moves it to Began, and later moves and lifts turn that
 * into Changed and Ended. Lifting or moving too far before then fails it. reset clears waiting_
 * and drops the pending block.
 */
#include <cmath>

#include "platform/foundation/run_loop.h"
#include "platform/uikit/gesture_recognizers.h"

namespace ui {

namespace {
const char* kPressKey = "longPress";
}

LongPressGestureRecognizer::~LongPressGestureRecognizer() = default;

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, Event*) {
    if (state() != GestureRecognizerState::Possible) return;
    auto n = numberOfTouches();
    if (n > static_cast<std::size_t>(touchesRequired_)) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    if (n == static_cast<std::size_t>(touchesRequired_)) {
        start_ = locationInView(nullptr);
        waiting_ = true;
        std::weak_ptr<ns::Object> weak = weak_from_this();
        // Drops a block still pending under this key, so an earlier deadline can't begin the new
        // press too soon.
        ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this(), kPressKey);
        ns::RunLoop::main().performBlockAfterDelay(shared_from_this(), kPressKey, [weak] {
            auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
            if (!self || !self->waiting_) return;
            self->waiting_ = false;
            // Movement during the delay may already have failed the gesture while waiting_ stayed
            // true, so the state is checked as well.
            if (self->state() == GestureRecognizerState::Possible) self->setState(GestureRecognizerState::Began);
        }, minimumPressDuration_);
    }
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, Event*) {
    cg::Point p = locationInView(nullptr);
    if (state() == GestureRecognizerState::Possible) {
        // Straight-line distance: 6 across and 8 down is 10, which fails only when
        // allowableMovement_ is below 10.
        if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) setState(GestureRecognizerState::Failed);
    } else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, Event*) {
    if (state() == GestureRecognizerState::Possible) setState(GestureRecognizerState::Failed);
    else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Ended);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, Event*) {
    setState(state() == GestureRecognizerState::Possible ? GestureRecognizerState::Failed
                                                         : GestureRecognizerState::Cancelled);
}

void LongPressGestureRecognizer::reset() {
    waiting_ = false;
    ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this(), kPressKey);
}

}  // namespace ui
