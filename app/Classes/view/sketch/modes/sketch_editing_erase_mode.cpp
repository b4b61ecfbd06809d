/*
 * Turns recogniser callbacks into erasing by passing touches to the shared draw and fill
 * behaviours, so the mode itself keeps no stroke state. Each touch is converted to view
 * coordinates through the view that the gestures object supplies, and nothing happens when that
 * view is gone. Clearing the layer goes through a command instead, and pans and pinches are
 * forwarded unchanged to the panner.
 */
#include "app/Classes/view/sketch/modes/sketch_editing_erase_mode.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/view/sketch/behaviors/sketch_editing_draw_behavior.h"
#include "app/Classes/view/sketch/behaviors/sketch_editing_fill_behavior.h"
#include "app/Classes/view/sketch/modes/sketch_editing_pan_mode.h"
#include "app/Classes/view/sketch/sketch_editing_gestures.h"
#include "app/Classes/view/sketch/sketch_editing_view.h"

namespace {

using State = ui::GestureRecognizerState;

}  // namespace

SketchEditingEraseMode::SketchEditingEraseMode(std::shared_ptr<SketchEditingDrawBehavior> drawer,
                                               std::shared_ptr<SketchEditingFillBehavior> filler,
                                               std::shared_ptr<SketchEditingPanMode> panner)
    : drawer_(std::move(drawer)), filler_(std::move(filler)), panner_(std::move(panner)) {}

void SketchEditingEraseMode::configureGestures(SketchEditingGestures& gestures) {
    gestures.strokeGesture()->setEnabled(true);
    gestures.doubleTapGesture()->setEnabled(true);
    // Used in place of tapGesture, which stays off.
    gestures.tapAfterNoDoubleTapGesture()->setEnabled(true);
    gestures.pressGesture()->setMinimumPressDuration(kLongPressDuration);
    gestures.pressGesture()->setEnabled(true);
    // With palm rejection on, pan and pinch stay disabled. Otherwise a pan needs two touches,
    // which leaves one-finger drags to the stroke recogniser.
    if (!isPalmRejectionMode()) {
        gestures.panGesture()->setMinimumNumberOfTouches(2);
        gestures.panGesture()->setEnabled(true);
        gestures.pinchGesture()->setEnabled(true);
    }
}

void SketchEditingEraseMode::handleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    if (!view || !drawer_ || recognizer.state() != State::Ended) return;
    auto& tap = static_cast<STYUIStylusGestureRecognizer&>(recognizer);
    const cg::Point location = tap.locationInView(view.get());
    // A tap has no movement, so the stroke begins and ends at one point. Both calls are needed, or
    // the stroke would be left open.
    drawer_->beginStroke(location, kEraser, tap);
    drawer_->endStroke(location, location, kEraser, tap);
}

void SketchEditingEraseMode::handleDoubleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures&) {
    if (recognizer.state() == State::Ended) EraseAllArtworkInLayerCommand::perform();
}

void SketchEditingEraseMode::handlePressGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    // A long press reports Began once and then further states, so acting on Began alone fills once
    // per press, while the finger is still down.
    if (!view || !filler_ || recognizer.state() != State::Began) return;
    filler_->performRegionFill(recognizer.locationInView(view.get()));
}

void SketchEditingEraseMode::handleStrokeGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    if (!view || !drawer_) return;
    // No state is filtered here: followStroke receives the recogniser in whatever state it is and
    // has to tell the phases apart itself.
    auto& stroke = static_cast<STYUIStylusStrokeGestureRecognizer&>(recognizer);
    // The stroke recogniser's change counter is not consulted here.
    drawer_->followStroke(stroke, stroke.locationInView(view.get()), kEraser, false);
}

void SketchEditingEraseMode::handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    if (panner_) panner_->handlePanGesture(recognizer, gestures);
}

void SketchEditingEraseMode::handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    if (panner_) panner_->handlePinchGesture(recognizer, gestures);
}
