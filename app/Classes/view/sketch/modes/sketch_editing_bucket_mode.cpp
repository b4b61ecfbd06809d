/*
 * Turns gesture callbacks into calls on two shared helpers, one that fills and one that moves the
 * view. Either helper may be null, and its gestures then do nothing.
 */
#include "app/Classes/view/sketch/modes/sketch_editing_bucket_mode.h"

#include "app/Classes/view/sketch/behaviors/sketch_editing_fill_behavior.h"
#include "app/Classes/view/sketch/modes/sketch_editing_pan_mode.h"
#include "app/Classes/view/sketch/sketch_editing_gestures.h"
#include "app/Classes/view/sketch/sketch_editing_view.h"

SketchEditingBucketMode::SketchEditingBucketMode(std::shared_ptr<SketchEditingFillBehavior> filler,
                                                 std::shared_ptr<SketchEditingPanMode> panner)
    : filler_(std::move(filler)), panner_(std::move(panner)) {}

void SketchEditingBucketMode::configureGestures(SketchEditingGestures& gestures) {
    gestures.tapGesture()->setEnabled(true);
    // Asking for two touches keeps a single sliding finger from moving the view in this mode.
    gestures.panGesture()->setMinimumNumberOfTouches(2);
    gestures.panGesture()->setEnabled(true);
    gestures.pinchGesture()->setEnabled(true);
}

void SketchEditingBucketMode::handleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    // Acts only on the end of the tap, so one tap gives one fill. The point passed on is in the
    // editing view's coordinates.
    if (!view || !filler_ || recognizer.state() != ui::GestureRecognizerState::Ended) return;
    filler_->performRegionFill(recognizer.locationInView(view.get()));
}

void SketchEditingBucketMode::handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    // Passed on in every state, so the pan mode sees the whole gesture from start to finish.
    if (panner_) panner_->handlePanGesture(recognizer, gestures);
}

void SketchEditingBucketMode::handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    if (panner_) panner_->handlePinchGesture(recognizer, gestures);
}
