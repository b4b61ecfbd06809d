/*
 * Decides what each touch means while drawing, from the stylus state and the selected tool.
 * Strokes and taps go to the draw behaviour, a press either fills a region or drives the brush
 * display, and pans and pinches go to the pan mode. When a stylus with magic mods is active but
 * not pressing, a touch counts as a finger: it erases, undoes, redoes or opens the display
 * instead. The tool of a stroke and the role of a press are fixed when they begin and kept until
 * they end.
 */
#include "app/Classes/view/sketch/modes/sketch_editing_draw_mode.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/sketch/behaviors/sketch_editing_draw_behavior.h"
#include "app/Classes/view/sketch/behaviors/sketch_editing_fill_behavior.h"
#include "app/Classes/view/sketch/modes/sketch_editing_pan_mode.h"
#include "app/Classes/view/sketch/sketch_editing_gestures.h"
#include "app/Classes/view/sketch/sketch_editing_view.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

using State = ui::GestureRecognizerState;

// Falls back to kBrush1 when there is no model or no app data yet, so callers always have a tool
// name.
std::string selectedTool() {
    const ModelPtr model = Model::instance();
    return model && model->appData() ? model->appData()->toolSelected() : kBrush1;
}

}  // namespace

SketchEditingDrawMode::SketchEditingDrawMode(std::shared_ptr<SketchEditingDrawBehavior> drawer,
                                             std::shared_ptr<SketchEditingFillBehavior> filler,
                                             std::shared_ptr<SketchEditingPanMode> panner)
    : drawer_(std::move(drawer)), filler_(std::move(filler)), panner_(std::move(panner)), strokeTool_(kBrush1) {}

void SketchEditingDrawMode::configureGestures(SketchEditingGestures& gestures) {
    gestures.strokeGesture()->setEnabled(true);
    gestures.pressGesture()->setMinimumPressDuration(kLongPressDuration);
    gestures.pressGesture()->setEnabled(true);
    gestures.tapGesture()->setEnabled(true);
    // Under palm rejection this method leaves the two-finger tap, pan and pinch as it found them.
    if (!isPalmRejectionMode()) {
        gestures.twoFingerTapGesture()->setNumberOfTapsRequired(1);
        gestures.twoFingerTapGesture()->setEnabled(true);
        gestures.panGesture()->setMinimumNumberOfTouches(2);
        gestures.panGesture()->setEnabled(true);
        gestures.pinchGesture()->setEnabled(true);
    }
}

bool SketchEditingDrawMode::isMagicFinger() const {
    const STYStylusPtr stylus = STYStylusManager::instance()->activeStylus();
    return stylus && stylus->supportsMagicMods() && !stylus->isApplyingPressure();
}

// Pressure matters only under palm rejection with an active stylus that is not of the finger
// brand. There a resting hand, with the stylus lifted, must not fill; in every other case the
// press may.
bool SketchEditingDrawMode::shouldGestureFill() const {
    const STYStylusPtr stylus = STYStylusManager::instance()->activeStylus();
    if (stylus && stylus->brand() != STYStylusBrandFinger && isPalmRejectionMode()) return stylus->isApplyingPressure();
    return true;
}

void SketchEditingDrawMode::handleStrokeGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    if (!view || !drawer_) return;
    auto& stroke = static_cast<STYUIStylusStrokeGestureRecognizer&>(recognizer);
    bool restart = false;
    if (recognizer.state() == State::Began) {
        // Chosen once per stroke, so a change of pressure or of selected tool midway does not
        // switch between drawing and erasing.
        strokeTool_ = isMagicFinger() ? kEraser : selectedTool();
        strokeChangedCounter_ = stroke.strokeChangedCounter();
    } else if (recognizer.state() == State::Changed && stroke.strokeChangedCounter() != strokeChangedCounter_) {
        // The stylus layer found the stylus among the touches: the stroke starts again with it.
        strokeChangedCounter_ = stroke.strokeChangedCounter();
        // True for a single call: if the counter was 3 at Began and is now 4, this change restarts
        // the stroke, and the next one finds 4 on both sides.
        restart = true;
    }
    // Every state is passed on, including the end and cancellation, which the draw behaviour needs
    // to close the stroke.
    drawer_->followStroke(stroke, stroke.locationInView(view.get()), strokeTool_, restart);
}

void SketchEditingDrawMode::handleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    if (!view || recognizer.state() != State::Ended) return;
    // Must come before the drawing below, or the undoing tap would also leave a dot.
    if (isMagicFinger()) {
        NavMainView::hideAllPanelsExcept("");
        UndoDrawingCommand::perform();
        return;
    }
    if (!drawer_) return;
    auto& tap = static_cast<STYUIStylusGestureRecognizer&>(recognizer);
    const cg::Point location = tap.locationInView(view.get());
    const std::string tool = selectedTool();
    // A tap becomes a stroke that begins and ends at the same point. The tool is read once so that
    // both calls agree.
    drawer_->beginStroke(location, tool, tap);
    drawer_->endStroke(location, location, tool, tap);
}

void SketchEditingDrawMode::handleTwoFingerTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures&) {
    if (recognizer.state() == State::Ended && isMagicFinger()) RedoDrawingCommand::perform();
}

void SketchEditingDrawMode::handlePressGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    if (!view) return;
    const cg::Point location = recognizer.locationInView(view.get());
    const auto delegate = view->delegate();
    const State state = recognizer.state();
    const int stateNumber = static_cast<int>(state);
    switch (state) {
    case State::Began:
        if (isMagicFinger()) {
            // The display gets the press point before the Began state is forwarded, because it
            // measures movement from that point.
            if (delegate) delegate->enableBrushHUD(true, &location);
            // Marks the whole press as belonging to the display; pressing the stylus down later
            // does not turn it into a fill.
            didBeginLongPress_ = true;
            if (delegate) delegate->handleBrushHUDPanGesture(stateNumber, location);
        } else {
            // Clearing the flag keeps the later states of a filling press away from the display.
            didBeginLongPress_ = false;
            if (shouldGestureFill() && filler_) filler_->performRegionFill(location);
        }
        break;
    case State::Changed:
        if (didBeginLongPress_ && delegate) delegate->handleBrushHUDPanGesture(stateNumber, location);
        break;
    case State::Ended:
    case State::Cancelled:
        // Cancellation closes the display just as a normal end does, so an interrupted press does
        // not leave it on screen. The flag is cleared even without a delegate, ready for the next
        // press.
        if (didBeginLongPress_) {
            if (delegate) delegate->enableBrushHUD(false, nullptr);
            didBeginLongPress_ = false;
            if (delegate) delegate->handleBrushHUDPanGesture(stateNumber, location);
        }
        break;
    default: break;
    }
}

void SketchEditingDrawMode::handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    if (panner_) panner_->handlePanGesture(recognizer, gestures);
}

void SketchEditingDrawMode::handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    if (panner_) panner_->handlePinchGesture(recognizer, gestures);
}
