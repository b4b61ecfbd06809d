/*
 * Picks one touch out of those on the view and reports it as a stroke. touchesBegan records where
 * each touch started, touchesMoved chooses the stroke's touch and takes the state from Possible to
 * Began and then Changed, and the end or cancellation of that touch finishes it. Two observers on
 * the stylus manager work alongside: one can move a running stroke to another touch, the other
 * raises the stylus flag on tip pressure.
 */
#include "shared/stylus/Classes/sty_ui_stylus_stroke_gesture_recognizer.h"

#include <algorithm>

#include "platform/foundation/key_value_observing.h"
#include "platform/uikit/view.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

using ui::GestureRecognizerState;

STYUIStylusStrokeGestureRecognizer::STYUIStylusStrokeGestureRecognizer() { observeStylus(); }

STYUIStylusStrokeGestureRecognizer::STYUIStylusStrokeGestureRecognizer(const ns::ObjectPtr& target,
                                                                       const ns::Selector& action)
    : STYUIStylusGestureRecognizer(target, action) {
    observeStylus();
}

// The handlers capture a raw this, so the registrations must not outlive the recogniser; their
// tokens are kept as members.
void STYUIStylusStrokeGestureRecognizer::observeStylus() {
    auto managerClass = STYStylusManager::classObject();
    touchTypeObservation_ = ns::observeKeyPath(managerClass, "instance.activeStylus.touchTypeChangedCounter", 0,
                                               [this](const ns::KeyValueChange&) { touchTypeChanged(); });
    tipObservation_ = ns::observeKeyPath(managerClass, "instance.activeStylus.isApplyingPressure", 0,
                                         [this](const ns::KeyValueChange&) { updateStylusFlag(); });
}

bool STYUIStylusStrokeGestureRecognizer::isRunning() const {
    return state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed;
}

// The result points into gestureTouches_ and is good only until that vector next changes.
const STYUIStylusStrokeGestureRecognizer::TrackedTouch* STYUIStylusStrokeGestureRecognizer::tracked(
    const ui::TouchPtr& touch) const {
    if (!touch) return nullptr;
    auto it = std::find_if(gestureTouches_.begin(), gestureTouches_.end(),
                           [&](const TrackedTouch& t) { return t.identifier == touch->identifier(); });
    return it == gestureTouches_.end() ? nullptr : &*it;
}

void STYUIStylusStrokeGestureRecognizer::touchesBegan(const ui::TouchSet& touches, ui::Event* event) {
    auto stylus = activeStylus();
    if (stylus) stylus->touchesBeganWithEvent(touches, event);
    for (const auto& touch : touches) {
        const cg::Point start = stylus ? stylus->locationInView(touch, view().get()) : cg::Point{};
        auto known = std::find_if(gestureTouches_.begin(), gestureTouches_.end(),
                                  [&](const TrackedTouch& t) { return t.identifier == touch->identifier(); });
        // A touch already listed gets a new start point and no second entry: newStrokeTouch counts
        // the entries, and a duplicate would make one finger look like two.
        if (known != gestureTouches_.end()) {
            known->start = start;
        } else {
            gestureTouches_.push_back({touch->identifier(), touch, start});
        }
    }
}

void STYUIStylusStrokeGestureRecognizer::touchesMoved(const ui::TouchSet& touches, ui::Event* event) {
    auto stylus = activeStylus();
    // The stylus hears of the move before the choice below, so its palm rejection answers from
    // up-to-date touches.
    if (stylus) stylus->touchesMovedWithEvent(touches, event);
    if (state() == GestureRecognizerState::Possible) {
        ui::TouchPtr chosen;
        if (isPalmMode()) {
            // isPalmMode is true only with an active stylus, which is why the pointer is used here
            // without a test.
            chosen = stylus->getPalmRejectionStylusTouch(touches);
        } else {
            chosen = newStrokeTouch(touches);
        }
        // With nothing chosen the state stays Possible, and the next move tries again.
        if (!chosen) return;
        follow(chosen);
        setState(GestureRecognizerState::Began);
        // This has to follow setState, because the flag is raised only while the stroke runs. It
        // catches a tip pressed before the stroke began, whose change event came too early to
        // count.
        updateStylusFlag();
    } else if (isRunning() && std::find(touches.begin(), touches.end(), strokeTouch_) != touches.end()) {
        setState(GestureRecognizerState::Changed);
    }
}

ui::TouchPtr STYUIStylusStrokeGestureRecognizer::newStrokeTouch(const ui::TouchSet& moved) const {
    // A second finger on the view means this is no stroke (a pinch or a pan of the canvas, say).
    if (gestureTouches_.size() != 1 || moved.empty()) return nullptr;
    const ui::TouchPtr& touch = moved.front();
    const TrackedTouch* known = tracked(touch);
    const cg::Point start = known ? known->start : cg::Point{};
    return truncatedDistance(start, touch) > kStrokeThreshold ? touch : nullptr;
}

void STYUIStylusStrokeGestureRecognizer::follow(const ui::TouchPtr& touch) {
    strokeTouch_ = touch;
    const TrackedTouch* known = tracked(touch);
    // The first point is where the touch began, not where it passed the threshold, so the distance
    // covered before Began is not lost.
    strokeFirstTouchPoint_ = known ? known->start : cg::Point{};
}

void STYUIStylusStrokeGestureRecognizer::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    touchesEndedOrCancelled(touches, event, GestureRecognizerState::Ended);
}

void STYUIStylusStrokeGestureRecognizer::touchesCancelled(const ui::TouchSet& touches, ui::Event* event) {
    touchesEndedOrCancelled(touches, event, GestureRecognizerState::Cancelled);
}

void STYUIStylusStrokeGestureRecognizer::touchesEndedOrCancelled(const ui::TouchSet& touches, ui::Event* event,
                                                                 GestureRecognizerState endState) {
    for (const auto& touch : touches) {
        std::erase_if(gestureTouches_, [&](const TrackedTouch& t) { return t.identifier == touch->identifier(); });
    }
    if (auto stylus = activeStylus()) stylus->touchesEndedOrCancelledWithEvent(touches, event);
    // Only the followed touch finishes the stroke; lifting another finger just shortens the list.
    // strokeTouch_ stays set until reset, so the location can still be asked for in the end state.
    if (isRunning() && std::find(touches.begin(), touches.end(), strokeTouch_) != touches.end()) setState(endState);
}

// The change counter is not cleared and runs on across strokes, so compare it with an earlier
// reading, not with zero.
void STYUIStylusStrokeGestureRecognizer::reset() {
    strokeTouch_.reset();
    gestureTouches_.clear();
    setIsStylusGesture(false);
}

cg::Point STYUIStylusStrokeGestureRecognizer::locationInView(const ui::View* view) const {
    if (!strokeTouch_) return STYUIStylusGestureRecognizer::locationInView(view);
    auto stylus = activeStylus();
    return stylus ? stylus->locationInView(strokeTouch_, view) : cg::Point{};
}

void STYUIStylusStrokeGestureRecognizer::updateStylusFlag() {
    auto stylus = activeStylus();
    // The flag is only ever raised here: lifting the tip in mid-stroke leaves it set until reset.
    if (isRunning() && stylus && stylus->isApplyingPressure()) setIsStylusGesture(true);
}

void STYUIStylusStrokeGestureRecognizer::touchTypeChanged() {
    if (!isRunning()) return;
    auto stylus = activeStylus();
    if (!stylus || stylus->touchIsStylus(strokeTouch_)) return;
    // Touches are tried in the order they began, and the first live one named as the stylus's
    // wins. If there is none, the stroke stays with its present touch.
    for (const auto& candidate : gestureTouches_) {
        auto touch = candidate.touch.lock();
        if (!touch || !stylus->touchIsStylus(touch)) continue;
        strokeTouch_ = touch;
        // The start point changes together with the touch, and the counter goes up once per switch
        // while the state stays as it was, so the counter is what tells a reader that the stroke
        // moved.
        strokeFirstTouchPoint_ = candidate.start;
        ++strokeChangedCounter_;
        return;
    }
}
