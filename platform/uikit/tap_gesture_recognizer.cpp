/*
 * Recognizes a tap gesture by counting fingers and completed taps as touch events arrive. A tap
 * opens with its first finger down, keeps the greatest number of fingers seen, and closes when the
 * last finger lifts, when that number must equal the required one. Between the taps of a series, a
 * delayed block on the main run loop fails the gesture if the next touch comes too late. A new
 * touch or a reset cancels that block by its key.
 */
#include <cmath>

#include "platform/foundation/run_loop.h"
#include "platform/uikit/gesture_recognizers.h"

namespace ui {

namespace {
const char* kFailKey = "tapTimeout";
double distance(cg::Point a, cg::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

TapGestureRecognizer::~TapGestureRecognizer() = default;

void TapGestureRecognizer::failLater() {
    std::weak_ptr<ns::Object> weak = weak_from_this();
    ns::RunLoop::main().performBlockAfterDelay(shared_from_this(), kFailKey, [weak] {
        // The state is checked again when the block runs, so a late run cannot overwrite a result
        // that was already reached.
        if (auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock()))
            if (self->state() == GestureRecognizerState::Possible) self->setState(GestureRecognizerState::Failed);
    }, kMaximumTapInterval);
}

void TapGestureRecognizer::touchesBegan(const TouchSet&, Event*) {
    ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this(), kFailKey);
    if (!tapping_) {
        cg::Point here = locationInView(nullptr);
        // A later tap may land up to four allowances from the first one, because start_ is set
        // only while taps_ is 0.
        if (taps_ > 0 && distance(here, start_) > 4 * kAllowableMovement) {
            setState(GestureRecognizerState::Failed);
            return;
        }
        if (taps_ == 0) start_ = here;
        tapping_ = true;
        maxTouches_ = 0;
    }
    maxTouches_ = std::max(maxTouches_, numberOfTouches());
    if (maxTouches_ > static_cast<std::size_t>(touchesRequired_)) setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, Event*) {
    for (auto& t : touches) {
        // Each finger may wander a little from where it came down.
        if (distance(t->windowLocation(), t->previousLocationInView(nullptr)) > kAllowableMovement ||
            distance(t->windowLocation(), start_) > kAllowableMovement * (touchesRequired_ > 1 ? 8 : 1)) {
            setState(GestureRecognizerState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, Event*) {
    // With two fingers down and one lifting, 2 > 1 returns here and the tap stays open.
    if (numberOfTouches() > touches.size()) return;  // fingers still down
    tapping_ = false;
    if (maxTouches_ != static_cast<std::size_t>(touchesRequired_)) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    ++taps_;
    if (taps_ >= tapsRequired_) setState(GestureRecognizerState::Ended);
    else failLater();
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, Event*) { setState(GestureRecognizerState::Failed); }

void TapGestureRecognizer::reset() {
    ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this(), kFailKey);
    taps_ = 0;
    maxTouches_ = 0;
    tapping_ = false;
}

}  // namespace ui
