/*
 * Judges whether a touch was a tap, and keeps its start point and peak pressure. The first touch
 * schedules a delayed failure; a second finger, too much movement or that timeout fails the
 * gesture, while a lift cancels the timeout and succeeds unless the touch is taken for a palm.
 * Meanwhile tip events set the stylus flag, and pressure changes raise the peak once the flag is
 * set. reset clears the flag and the peak for the next tap.
 */
#include "shared/stylus/Classes/sty_ui_stylus_tap_gesture_recognizer.h"

#include <algorithm>

#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/view.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

using ui::GestureRecognizerState;

namespace {
// Registering, scheduling and cancelling all use this one name; if they differed, the timeout
// would find no handler or would survive a cancel.
const char* const kFailGestureAfterDelay = "failGestureAfterDelay";
}

// The delayed failure holds this recogniser weakly, so one that goes away is never called.
STYUIStylusTapGestureRecognizer::STYUIStylusTapGestureRecognizer() { setUp(); }

STYUIStylusTapGestureRecognizer::STYUIStylusTapGestureRecognizer(const ns::ObjectPtr& target,
                                                                 const ns::Selector& action)
    : STYUIStylusGestureRecognizer(target, action) {
    setUp();
}

void STYUIStylusTapGestureRecognizer::setUp() {
    registerSelector(kFailGestureAfterDelay, [this] { failGestureAfterDelay(); });
    auto managerClass = STYStylusManager::classObject();
    tipObservation_ = ns::observeKeyPath(managerClass, "instance.activeStylus.isApplyingPressure", 0,
                                         [this](const ns::KeyValueChange&) { tipChanged(); });
    pressureObservation_ = ns::observeKeyPath(managerClass, "instance.activeStylus.pressure", 0,
                                              [this](const ns::KeyValueChange&) { pressureChanged(); });
}

float STYUIStylusTapGestureRecognizer::getFilteredPressure(cg::Point, float, bool, bool) {
    if (STYStylusManager::instance()->pressureStylusState() != STYStylusStateConnectedActive) return 1.0f;
    return pressure_;
}

cg::Point STYUIStylusTapGestureRecognizer::locationInView(const ui::View* target) const {
    if (!target) return {};
    auto own = view();
    // The start point is kept in this recogniser's own view, so it is converted for the target;
    // without an own view it is returned as it is.
    return own ? own->convertPointToView(startPoint_, target) : startPoint_;
}

void STYUIStylusTapGestureRecognizer::cancelDelayedFailure() {
    // shared_from_this needs the recogniser to be held by a shared pointer already, so this cannot
    // be called from the constructors.
    ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this(), kFailGestureAfterDelay);
}

void STYUIStylusTapGestureRecognizer::failGesture() {
    // A timeout left pending could fail a later tap.
    cancelDelayedFailure();
    setState(GestureRecognizerState::Failed);
}

void STYUIStylusTapGestureRecognizer::touchesBegan(const ui::TouchSet& touches, ui::Event* event) {
    // The touches just begun are counted already: a second finger makes two.
    if (numberOfTouches() >= 2) {
        failGesture();
        // Returning here keeps the first finger's start point from being overwritten.
        return;
    }
    gestureInProgress_ = true;
    auto stylus = activeStylus();
    if (stylus) stylus->touchesBeganWithEvent(touches, event);
    startPoint_ = stylus && !touches.empty() ? stylus->locationInView(touches.front(), view().get()) : cg::Point{};
    ns::RunLoop::main().performAfterDelay(shared_from_this(), kFailGestureAfterDelay, kMaximumTapDuration);
}

void STYUIStylusTapGestureRecognizer::touchesMoved(const ui::TouchSet& touches, ui::Event* event) {
    if (auto stylus = activeStylus()) stylus->touchesMovedWithEvent(touches, event);
    if (state() != GestureRecognizerState::Possible || touches.empty()) return;
    // The distance is measured from the start point and not from the last move, so slow drift adds
    // up. It is in whole points: 10.9 counts as 10 and passes, 11 fails.
    if (truncatedDistance(startPoint_, touches.front()) > kMaximumMovement) failGesture();
}

void STYUIStylusTapGestureRecognizer::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    cancelDelayedFailure();
    // A tap whose touch the stylus's kit names as its own is no palm, even without a tip event: the desktop
    // pen tablet's kit names the mouse pointer so.
    const auto stylus = activeStylus();
    // Three things together make a palm: palm mode is on, no tip event marked the tap, and the kit
    // names none of the lifted touches. The kit is asked before the touches are forwarded as ended
    // below, since it may forget them then and a stylus tap would fail.
    const bool palm = isPalmMode() && !isStylusGesture() && !(stylus && stylus->getPalmRejectionStylusTouch(touches));
    setState(palm ? GestureRecognizerState::Failed : GestureRecognizerState::Ended);
    if (stylus) stylus->touchesEndedOrCancelledWithEvent(touches, event);
}

void STYUIStylusTapGestureRecognizer::touchesCancelled(const ui::TouchSet& touches, ui::Event* event) {
    cancelDelayedFailure();
    setState(GestureRecognizerState::Cancelled);
    if (auto stylus = activeStylus()) stylus->touchesEndedOrCancelledWithEvent(touches, event);
}

void STYUIStylusTapGestureRecognizer::reset() {
    setIsStylusGesture(false);
    gestureInProgress_ = false;
    // The peak must go back to 0, or a hard tap would set the lowest pressure of the next one.
    pressure_ = 0;
}

// A tip-down just before the finger lands marks the coming tap, as does any tip event during one.
void STYUIStylusTapGestureRecognizer::tipChanged() {
    auto stylus = activeStylus();
    if (gestureInProgress_ || (stylus && stylus->isApplyingPressure())) setIsStylusGesture(true);
}

void STYUIStylusTapGestureRecognizer::pressureChanged() {
    auto stylus = activeStylus();
    // Pressure counts only once the flag is set. Readings of 0.2, 0.7 and 0.4 leave 0.7, so the
    // fall in pressure at lift-off does not weaken the tap.
    if (isStylusGesture() && stylus) pressure_ = std::max(pressure_, stylus->pressure());
}
