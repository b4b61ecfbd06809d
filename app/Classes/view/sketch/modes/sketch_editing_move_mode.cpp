/*
 * Combines pan, pinch and rotation into one transform of the active layer. Each gesture stores
 * only its own part, and each change sends the whole accumulated transform again, so the order in
 * which gestures report doesn't matter. transformState_ brackets the session: the first gesture
 * opens it, and updates outside it are ignored. The first gesture to end closes it for all of
 * them, while a cancelled one closes it only when no other is active.
 */
#include "app/Classes/view/sketch/modes/sketch_editing_move_mode.h"

#include "app/Classes/control/commands/layer_transform_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/sketch/modes/transform_gesture_phases.h"
#include "framework/Classes/iosplus/kpx_geometry_functions.h"
#include "platform/foundation/run_loop.h"

namespace {

using State = ui::GestureRecognizerState;
const char* const kFinalizeTransforming = "finalizeTransforming";

}  // namespace

SketchEditingMoveMode::SketchEditingMoveMode() {
    // Binds the name to the method so that endTransforming can ask the run loop for it later; both
    // places must use the same constant.
    registerSelector(kFinalizeTransforming, [this] { finalizeTransforming(); });
}

void SketchEditingMoveMode::configureGestures(SketchEditingGestures& gestures) {
    gestures.panGesture()->setMinimumNumberOfTouches(1);
    gestures.panGesture()->setEnabled(true);
    gestures.pinchGesture()->setEnabled(true);
    gestures.rotateGesture()->setEnabled(true);
}

void SketchEditingMoveMode::handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    RoutePanPhases(*this, recognizer, gestures);
}

void SketchEditingMoveMode::handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    RoutePinchPhases(*this, recognizer, gestures);
}

void SketchEditingMoveMode::handleRotateGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    if (!view) return;
    auto& rotation = static_cast<ui::RotationGestureRecognizer&>(recognizer);
    switch (recognizer.state()) {
    case State::Began: beginRotate(*view, rotation.locationInView(view.get())); break;
    case State::Changed: continueRotate(*view, float(rotation.rotation())); break;
    case State::Ended: endRotate(*view); break;
    case State::Cancelled: cancelRotate(*view); break;
    default: break;
    }
}

void SketchEditingMoveMode::beginPan(SketchEditingView& view) {
    // A pan that starts during a pinch or rotation doesn't set panning_, but its translation still
    // counts, because continuePan checks only that a session is open.
    if (anyGesture()) return;
    beginTransforming(view);
    panning_ = true;
}

void SketchEditingMoveMode::beginTwoFingerGesture(SketchEditingView& view, cg::Point center, bool& flag) {
    // The session must open before the centre is stored, since beginTransforming resets both
    // centres to zero.
    if (!anyGesture()) beginTransforming(view);
    // Whichever of pinch and rotation starts first fixes the pivot. The second one joins without
    // moving it, otherwise the layer would jump in mid-gesture.
    if (!scaling_ && !rotating_) {
        initialCenter_ = center;
        currentCenter_ = center;
    }
    flag = true;
}

void SketchEditingMoveMode::beginScale(SketchEditingView& view, cg::Point center) {
    beginTwoFingerGesture(view, center, scaling_);
}

void SketchEditingMoveMode::beginRotate(SketchEditingView& view, cg::Point center) {
    beginTwoFingerGesture(view, center, rotating_);
}

void SketchEditingMoveMode::continuePan(SketchEditingView& view, cg::Point translation) {
    currentPan_ = translation;
    continueTransforming(view);
}

void SketchEditingMoveMode::continueScale(SketchEditingView& view, float scale) {
    currentScale_ = scale;
    continueTransforming(view);
}

void SketchEditingMoveMode::continueRotate(SketchEditingView& view, float angle) {
    currentAngle_ = angle;
    continueTransforming(view);
}

void SketchEditingMoveMode::endPan(SketchEditingView& view) {
    panning_ = false;
    // Closes the session even if a pinch or rotation is still active; their later updates and ends
    // then return at the transformState_ check.
    endTransforming(view);
}

void SketchEditingMoveMode::endScale(SketchEditingView& view) {
    scaling_ = false;
    endTransforming(view);
}

void SketchEditingMoveMode::endRotate(SketchEditingView& view) {
    rotating_ = false;
    endTransforming(view);
}

void SketchEditingMoveMode::cancelPan(SketchEditingView& view) {
    panning_ = false;
    // Back to the neutral value, so that a pinch or rotation still in progress sends its next
    // update without this pan.
    currentPan_ = {0, 0};
    if (!anyGesture()) endTransforming(view);
}

void SketchEditingMoveMode::cancelScale(SketchEditingView& view) {
    scaling_ = false;
    currentScale_ = 1;
    if (!anyGesture()) endTransforming(view);
}

void SketchEditingMoveMode::cancelRotate(SketchEditingView& view) {
    rotating_ = false;
    currentAngle_ = 0;
    if (!anyGesture()) endTransforming(view);
}

void SketchEditingMoveMode::beginTransforming(SketchEditingView& view) {
    // The session opens once, however many gestures join it; a second run would wipe the parts
    // collected so far.
    if (transformState_) return;
    transformState_ = true;
    currentPan_ = {0, 0};
    currentScale_ = 1;
    currentAngle_ = 0;
    initialCenter_ = {0, 0};
    currentCenter_ = {0, 0};
    // A pending layer merge is cancelled before the active layer starts to change.
    CancelMergeSketchLayersCommand::perform();
    // Stays off until endTransforming turns it on again, so every opened session has to reach that
    // method.
    view.setApplyTransforms(false);
    const auto delegate = view.delegate();
    if (delegate) delegate->sketchViewWillBeginInteractiveTransform(view);
    bouncing_ = false;
    const ModelPtr model = Model::instance();
    const auto state = model ? model->sketchEditingState() : nullptr;
    artwork::Layer* layer = state ? state->activeLayer() : nullptr;
    // The session remains open without a layer, so endTransforming still restores the view and
    // tells the delegate that the interaction is over.
    if (!layer) return;
    if (layer->visible()) {
        BeginTransformActiveLayerCommand::perform();
    } else if (delegate) {
        delegate->sketchViewDidBeginEditOnHiddenLayer(view);
    }
}

bool SketchEditingMoveMode::sendTransform(SketchEditingView& view, bool bounce) {
    const cg::Point center = view.viewToTarget(initialCenter_);
    // Both points are converted before subtracting, because converting the bare translation would
    // also add the view's own origin shift. If the view shows the drawing at twice its size, a pan
    // of 30 view points becomes an offset of 15 drawing units. The two centres are equal, so the
    // offset comes from the pan alone.
    const cg::Point moved = view.viewToTarget(kpx::CGAddPoint(currentCenter_, currentPan_));
    const cg::Point offset = kpx::CGSubtractPoint(moved, center);
    // The drawing's y axis points up on the screen, the view's down: the layer turns with the fingers.
    return ContinueTransformActiveLayerCommand::performWithCenterOffsetScaleAngleBounce(center, offset, currentScale_,
                                                                                       -currentAngle_, bounce);
}

void SketchEditingMoveMode::continueTransforming(SketchEditingView& view) {
    if (!transformState_) return;
    // The result of the latest update decides how endTransforming finishes: a transform pulled
    // back within the limits clears the flag again.
    bouncing_ = sendTransform(view, true);
}

void SketchEditingMoveMode::endTransforming(SketchEditingView& view) {
    if (!transformState_) return;
    if (bouncing_) {
        // Sends the same transform with bounce off, so that it settles at the limit. Animation is
        // switched on just around this one scheduled update, leaving later updates unanimated.
        sendTransform(view, false);
        view.setAnimateUpdates(true);
        view.scheduleUpdate();
        view.setAnimateUpdates(false);
        // A zero delay still waits for the run loop, so the end command runs after this method has
        // returned. shared_from_this requires the mode to be owned by a shared_ptr.
        ns::RunLoop::main().performAfterDelay(shared_from_this(), kFinalizeTransforming, 0);
    } else {
        EndTransformActiveLayerCommand::perform();
    }
    transformState_ = false;
    view.setApplyTransforms(true);
    if (auto delegate = view.delegate()) delegate->sketchViewDidFinishInteractiveTransform(view);
}

void SketchEditingMoveMode::finalizeTransforming() { EndTransformActiveLayerCommand::perform(); }
