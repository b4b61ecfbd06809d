/*
 * Connects presses and taps to the clipboard commands and reports a failed paste on the spot. The
 * mode keeps no state between gestures beyond the pan mode it was given, which may be null.
 * install() has to run before the factory slot can supply this mode.
 */
#include "app/Classes/view/sketch/modes/sketch_editing_copy_paste_mode.h"

#include "app/Classes/control/commands/cloud_clipboard_commands.h"
#include "app/Classes/view/sketch/cloud_clipboard_error_view.h"
#include "app/Classes/view/sketch/modes/sketch_editing_pan_mode.h"
#include "app/Classes/view/sketch/sketch_editing_gestures.h"
#include "app/Classes/view/sketch/sketch_editing_parts.h"
#include "app/Classes/view/sketch/sketch_editing_view.h"

void SketchEditingCopyPasteMode::install() {
    // The factory captures nothing; each call makes a new mode around the pan mode passed in.
    SketchEditingParts::makeCopyPasteMode = [](const std::shared_ptr<SketchEditingPanMode>& panner) -> SketchEditingModePtr {
        return std::make_shared<SketchEditingCopyPasteMode>(panner);
    };
}

void SketchEditingCopyPasteMode::configureGestures(SketchEditingGestures& gestures) {
    gestures.tapGesture()->setEnabled(true);
    gestures.pressGesture()->setMinimumPressDuration(kMinimumPressDuration);
    gestures.pressGesture()->setEnabled(true);
    gestures.panGesture()->setMinimumNumberOfTouches(2);
    gestures.panGesture()->setEnabled(true);
    gestures.pinchGesture()->setEnabled(true);
}

void SketchEditingCopyPasteMode::handlePressGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures&) {
    // A press reports Began once, so holding on or moving afterwards does not copy again.
    if (recognizer.state() == ui::GestureRecognizerState::Began) CopyLayerToCloudClipboardCommand::perform();
}

void SketchEditingCopyPasteMode::handleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    if (!view) return;
    // The paste command takes target coordinates, while the error panel below is placed in the
    // view's own.
    const cg::Point target = view->viewToTarget(recognizer.locationInView(view.get()));
    if (PasteLayerFromCloudClipboardCommand::performWithPoint(target)) return;

    auto panel = CloudClipboardErrorView::createCloudClipboardErrorView();
    // The middle of the editing view's own bounds, wherever the view sits in its superview.
    const cg::Rect bounds = view->bounds();
    panel->setCenter({bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2});
    view->addSubview(panel);
    // The stand time is the delay: the panel stays opaque for 1 second, then fades over 0.3.
    // Removal waits for the completion block, since removing it earlier would cut the fade short.
    // Both blocks hold the panel until then.
    ui::View::animateWithDuration(
        kErrorPanelFadeSeconds, kErrorPanelStandSeconds, ui::ViewAnimationOptionCurveEaseOut, [panel] { panel->setAlpha(0); },
        [panel](bool) { panel->removeFromSuperview(); });
}

void SketchEditingCopyPasteMode::handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    if (panner_) panner_->handlePanGesture(recognizer, gestures);
}

void SketchEditingCopyPasteMode::handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    if (panner_) panner_->handlePinchGesture(recognizer, gestures);
}
