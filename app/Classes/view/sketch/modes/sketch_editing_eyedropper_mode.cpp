/*
 * Routes touches either to the loupe, through the view's delegate, or to the shared panner. The
 * choice for a pan is made once, when it begins, and kept in oneFingerPan_ for the later phases. A
 * loupe drag narrows the pan and pinch recognisers for its duration, and its end or cancellation
 * must widen them again, or two-finger navigation would stay blocked.
 */
#include "app/Classes/view/sketch/modes/sketch_editing_eyedropper_mode.h"

#include <limits>

#include "app/Classes/view/sketch/modes/sketch_editing_pan_mode.h"
#include "app/Classes/view/sketch/sketch_editing_gestures.h"
#include "app/Classes/view/sketch/sketch_editing_parts.h"
#include "app/Classes/view/sketch/sketch_editing_view.h"

namespace {

using State = ui::GestureRecognizerState;

// Hands the move to the view's delegate by the recogniser's state.
void moveLoupe(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    auto delegate = view ? view->delegate() : nullptr;
    if (!delegate) return;
    const cg::Point p = recognizer.locationInView(view.get());
    // Cancelling passes no point, unlike the other phases, because there is no position to sample.
    switch (recognizer.state()) {
        case State::Began: delegate->beginMoveEyedropper(p); break;
        case State::Changed: delegate->continueMoveEyedropper(p); break;
        case State::Ended: delegate->endMoveEyedropper(p); break;
        case State::Cancelled: delegate->cancelMoveEyedropper(); break;
        default: break;
    }
}

void restoreTwoFingerGestures(SketchEditingGestures& gestures) {
    // The largest size_t value means no upper limit on touches.
    gestures.panGesture()->setMaximumNumberOfTouches(std::numeric_limits<std::size_t>::max());
    gestures.pinchGesture()->setEnabled(true);
}

}  // namespace

void SketchEditingEyedropperMode::install() {
    // The factory takes the panner as an argument, so the new mode shares the caller's instance
    // and its pan and zoom state instead of creating another.
    SketchEditingParts::makeEyedropperMode = [](const std::shared_ptr<SketchEditingPanMode>& panner) -> SketchEditingModePtr {
        return std::make_shared<SketchEditingEyedropperMode>(panner);
    };
}

void SketchEditingEyedropperMode::configureGestures(SketchEditingGestures& gestures) {
    gestures.tapGesture()->setEnabled(true);
    gestures.pressGesture()->setEnabled(true);
    gestures.pressGesture()->setMinimumPressDuration(kMinimumPressDuration);
    gestures.panGesture()->setEnabled(true);
    // One touch is enough here because the same recogniser serves both loupe drags and two-finger
    // pans; handlePanGesture separates them.
    gestures.panGesture()->setMinimumNumberOfTouches(1);
    gestures.pinchGesture()->setEnabled(true);
}

void SketchEditingEyedropperMode::handleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    auto delegate = view ? view->delegate() : nullptr;
    // A tap has no begin or continue phase, so it goes straight to the end call at the touched
    // point.
    if (delegate) delegate->endMoveEyedropper(recognizer.locationInView(view.get()));
}

void SketchEditingEyedropperMode::handlePressGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    moveLoupe(recognizer, gestures);
}

void SketchEditingEyedropperMode::handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    const State state = recognizer.state();
    // The touch count is read only at Began, since it can change as fingers lift. A pan that
    // begins with two touches goes to the panner through its last phase, even if one finger leaves
    // early.
    if (state == State::Began) oneFingerPan_ = recognizer.numberOfTouches() == 1;
    if (!oneFingerPan_) {
        if (panner_) panner_->handlePanGesture(recognizer, gestures);
        return;
    }
    // Both limits are set before the first loupe call, so a second finger can't start a zoom under
    // the moving loupe.
    if (state == State::Began) {
        gestures.pinchGesture()->setEnabled(false);
        gestures.panGesture()->setMaximumNumberOfTouches(1);
    }
    moveLoupe(recognizer, gestures);
    if (state == State::Ended || state == State::Cancelled) restoreTwoFingerGestures(gestures);
}

void SketchEditingEyedropperMode::handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    if (panner_) panner_->handlePinchGesture(recognizer, gestures);
}
