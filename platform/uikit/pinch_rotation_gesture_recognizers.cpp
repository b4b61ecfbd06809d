/*
 * Recognises pinches and rotations from the first two touches, measured in window coordinates.
 * Both take a reference when the second finger lands, update their value on every move even before
 * they are recognised, and begin once the movement passes a threshold. Setting the scale or
 * rotation from outside shifts the reference, so later moves continue from the value set. Both
 * share the rule for lifted fingers, and reset() clears the references for the next gesture.
 */
#include <cmath>

#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/view.h"

namespace ui {

namespace {
// Needs at least two touches; callers check this first.
cg::Point midpoint(const TouchSet& t) {
    return {(t[0]->windowLocation().x + t[1]->windowLocation().x) / 2,
            (t[0]->windowLocation().y + t[1]->windowLocation().y) / 2};
}
// Two-finger gestures end when fewer than two fingers are left; one finger alone never begins them.
void endTwoFinger(GestureRecognizer& r, std::size_t ending) {
    // The recogniser's count still includes the ending touches, so they are subtracted here; the
    // min keeps the unsigned result from wrapping. Before the gesture runs, lifting one of two
    // fingers leaves it able to begin with a new second finger.
    std::size_t left = r.numberOfTouches() - std::min(r.numberOfTouches(), ending);
    if (gestureRunning(r.state())) {
        if (left < 2) r.setState(GestureRecognizerState::Ended);
    } else if (left == 0) {
        r.setState(GestureRecognizerState::Failed);
    }
}
}  // namespace

// Pinch.

double PinchGestureRecognizer::span() const {
    const auto& t = touches();
    if (t.size() < 2) return 0;
    cg::Point a = t[0]->windowLocation(), b = t[1]->windowLocation();
    return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double s) {
    scale_ = s;
    double current = span();
    // Chooses the reference that makes the present span read as s: with fingers 200 apart, setting
    // 1 makes it 200, and spreading them to 300 then reads 1.5. With fewer than two touches the
    // reference stays as it was.
    if (current > 0 && s > 0) initialSpan_ = current / s;
    velocity_ = 0;
}

cg::Point PinchGestureRecognizer::locationInView(const View* view) const {
    if (touches().size() < 2) return GestureRecognizer::locationInView(view);
    cg::Point m = midpoint(touches());
    // A null source view stands for window coordinates; without a view the window point is
    // returned as it is.
    return view ? view->convertPointFromView(m, nullptr) : m;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet& touches, Event*) {
    // Zero means no span has been measured yet, so a third finger does not restart the scale.
    if (this->touches().size() >= 2 && initialSpan_ == 0) {
        initialSpan_ = span();
        scale_ = 1;
        lastTime_ = touches.front()->timestamp();
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet& touches, Event*) {
    if (this->touches().size() < 2 || initialSpan_ <= 0) return;
    double s = span() / initialSpan_;
    double now = touches.front()->timestamp();
    // Change of scale per second; moves with an equal timestamp keep the last velocity instead of
    // dividing by zero.
    if (now > lastTime_) velocity_ = (s - scale_) / (now - lastTime_);
    lastTime_ = now;
    scale_ = s;
    if (state() == GestureRecognizerState::Possible) {
        // The threshold is on the change in finger distance, not on the scale, so it takes the
        // same movement whether the fingers start close together or far apart.
        if (std::fabs(span() - initialSpan_) >= kHysteresis) setState(GestureRecognizerState::Began);
    } else if (gestureRunning(state())) {
        setState(GestureRecognizerState::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet& touches, Event*) { endTwoFinger(*this, touches.size()); }

void PinchGestureRecognizer::touchesCancelled(const TouchSet&, Event*) {
    setState(gestureRunning(state()) ? GestureRecognizerState::Cancelled : GestureRecognizerState::Failed);
}

void PinchGestureRecognizer::reset() {
    initialSpan_ = 0;
    scale_ = 1;
    velocity_ = 0;
}

// Rotation.

double RotationGestureRecognizer::angle() const {
    // Reads two touches without checking, so callers must make sure there are two.
    const auto& t = touches();
    cg::Point a = t[0]->windowLocation(), b = t[1]->windowLocation();
    return std::atan2(b.y - a.y, b.x - a.x);
}

void RotationGestureRecognizer::setRotation(double r) {
    // The reported rotation is accumulated_ plus offset_. After a turn of 0.5, setting 0 makes the
    // offset -0.5, and a further 0.2 reads as 0.2.
    offset_ = r - accumulated_;
    rotation_ = r;
    velocity_ = 0;
}

cg::Point RotationGestureRecognizer::locationInView(const View* view) const {
    if (touches().size() < 2) return GestureRecognizer::locationInView(view);
    cg::Point m = midpoint(touches());
    return view ? view->convertPointFromView(m, nullptr) : m;
}

void RotationGestureRecognizer::touchesBegan(const TouchSet& touches, Event*) {
    if (this->touches().size() >= 2 && accumulated_ == 0 && state() == GestureRecognizerState::Possible) {
        lastAngle_ = angle();
        lastTime_ = touches.front()->timestamp();
    }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet& touches, Event*) {
    if (this->touches().size() < 2) return;
    double a = angle();
    // The angle jumps by a full turn where atan2 wraps, so the step is brought back within half a
    // turn: from 3.1 to -3.1 is -6.2, which becomes about 0.08. Summing such steps lets the
    // rotation grow past a full turn.
    double d = a - lastAngle_;
    while (d > M_PI) d -= 2 * M_PI;
    while (d < -M_PI) d += 2 * M_PI;
    lastAngle_ = a;
    accumulated_ += d;
    double r = accumulated_ + offset_;
    double now = touches.front()->timestamp();
    if (now > lastTime_) velocity_ = (r - rotation_) / (now - lastTime_);
    lastTime_ = now;
    rotation_ = r;
    if (state() == GestureRecognizerState::Possible) {
        // Tests the fingers' own turn without the offset, so a rotation set from outside cannot
        // start the gesture.
        if (std::fabs(accumulated_) >= kHysteresis) setState(GestureRecognizerState::Began);
    } else if (gestureRunning(state())) {
        setState(GestureRecognizerState::Changed);
    }
}

void RotationGestureRecognizer::touchesEnded(const TouchSet& touches, Event*) { endTwoFinger(*this, touches.size()); }

void RotationGestureRecognizer::touchesCancelled(const TouchSet&, Event*) {
    setState(gestureRunning(state()) ? GestureRecognizerState::Cancelled : GestureRecognizerState::Failed);
}

void RotationGestureRecognizer::reset() {
    // Zero here lets the next touchesBegan take a new starting angle.
    accumulated_ = 0;
    offset_ = 0;
    rotation_ = 0;
    velocity_ = 0;
}

}  // namespace ui
