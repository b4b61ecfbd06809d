/*
 * Turns the samples of a stylus or finger gesture into begin, continue and end stroke commands in
 * drawing coordinates. followStroke maps each gesture state to one or two of the stroke methods,
 * and each sample's pressure comes from getPressureFromStylus. The flag didBeginStroke_ links the
 * calls: while it is false, the next sample with a pressure, or the end of the stroke, sends the
 * begin first. The view is held weakly, and the sending methods other than cancel do nothing once
 * it is gone. The count of stylus strokes is shared by all behaviors in the process.
 */
#include "app/Classes/view/sketch/behaviors/sketch_editing_draw_behavior.h"

#include <cmath>

#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/control/commands/stroke_commands.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/sketch/sketch_editing_view.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"
#include "shared/stylus/Classes/sty_ui_stylus_stroke_gesture_recognizer.h"

namespace {

// Process-wide: the stylus-in-use event goes out once per run.
int drawStrokeCount = 0;

// The square root of the determinant's size is the length scale. A zoom of 2 has a = d = 2 and b =
// c = 0, so the determinant is 4 and the result 2; a pure rotation gives 1, and the absolute value
// keeps mirrored transforms from yielding NaN.
float transformScale(const cg::AffineTransform& t) { return float(std::sqrt(std::fabs(t.a * t.d - t.b * t.c))); }

}  // namespace

std::shared_ptr<SketchEditingDrawBehavior> SketchEditingDrawBehavior::initForView(SketchEditingView& view) {
    auto behavior = std::make_shared<SketchEditingDrawBehavior>();
    // shared_from_this needs a view that a shared_ptr already owns, so this cannot run in the
    // view's constructor. The weak member lets the view own the behavior without a cycle.
    behavior->view_ = std::static_pointer_cast<SketchEditingView>(view.shared_from_this());
    return behavior;
}

int SketchEditingDrawBehavior::strokeCount() { return drawStrokeCount; }
void SketchEditingDrawBehavior::resetStrokeCountForTesting() { drawStrokeCount = 0; }

float SketchEditingDrawBehavior::inputScale(SketchEditingView& view) const {
    return transformScale(view.viewToTargetTransform());
}

void SketchEditingDrawBehavior::sendBegin(SketchEditingView& view, cg::Point p0, float pressure,
                                          const std::string& tool) {
    BeginStrokeCommand::performWithPointPressureToolAndInputScale(view.viewToTarget(p0), pressure, tool,
                                                                  inputScale(view));
}

void SketchEditingDrawBehavior::beginStroke(cg::Point point, const std::string& tool,
                                            STYUIStylusGestureRecognizer& gesture) {
    // Comes before the checks, so a merge is cancelled even when the stroke is then turned down.
    CancelMergeSketchLayersCommand::perform();
    const ModelPtr model = Model::instance();
    const auto state = model ? model->sketchEditingState() : nullptr;
    auto view = view_.lock();
    if (!view || !state || !state->activeLayer()) return;
    // The manager gets the current brush's settings before the first pressure of the stroke is
    // read below.
    updateStylusSettings();

    if (state->isDrawingLayerActive() && state->activeLayer()->visible()) {
        // Drawn where it is.
    } else if (state->isPhotoLayerActive() && state->previousDrawLayerIndex() >= 1 && state->previousDrawLayer() &&
               state->previousDrawLayer()->visible()) {
        // With the photo layer active the stroke goes to the drawing layer used before it,
        // provided that layer's index is at least 1 and it is visible. It is made active first,
        // ahead of the begin command.
        SetActiveLayerCommand::performWithIndex(state->previousDrawLayerIndex());
    } else {
        if (auto delegate = view->delegate()) delegate->sketchViewDidBeginEditOnHiddenLayer(*view);
        return;
    }

    const float pressure = getPressureFromStylus(point, true, gesture);
    // NaN means no pressure yet. The flag then stays false and continueStroke or endStroke sends
    // the begin.
    didBeginStroke_ = !std::isnan(pressure);
    if (!didBeginStroke_) return;
    sendBegin(*view, point, pressure, tool);
}

void SketchEditingDrawBehavior::continueStroke(cg::Point point, cg::Point p0, const std::string& tool,
                                               STYUIStylusGestureRecognizer& gesture) {
    auto view = view_.lock();
    if (!view) return;
    const float pressure = getPressureFromStylus(point, false, gesture);
    if (std::isnan(pressure)) return;
    if (didBeginStroke_) {
        ContinueStrokeCommand::performWithPointPressureTool(view->viewToTarget(point), pressure, tool);
    } else {
        // The begin was postponed for want of a pressure: it starts at the first touch point.
        sendBegin(*view, p0, pressure, tool);
        didBeginStroke_ = true;
    }
}

void SketchEditingDrawBehavior::endStroke(cg::Point point, cg::Point p0, const std::string& tool,
                                          STYUIStylusGestureRecognizer& gesture) {
    auto view = view_.lock();
    if (!view) return;
    // A touch can end before a pressure is known. The begin is still sent, so that the end command
    // below has a stroke to finish and a quick tap leaves a mark.
    if (!didBeginStroke_) {
        float pressure = getPressureFromStylus(point, false, gesture);
        if (std::isnan(pressure)) pressure = 1.0f;
        sendBegin(*view, p0, pressure, tool);
        didBeginStroke_ = true;
    }
    EndStrokeCommand::performWithPointInputScaleAsync(view->viewToTarget(point), inputScale(*view), true);
    // Cleared so that the next stroke starts with no begin sent.
    didBeginStroke_ = false;
}

// The cancel command goes out whether or not a begin was sent.
void SketchEditingDrawBehavior::cancelStroke() {
    didBeginStroke_ = false;
    CancelStrokeCommand::perform();
}

void SketchEditingDrawBehavior::followStroke(STYUIStylusStrokeGestureRecognizer& stroke, cg::Point location,
                                             const std::string& tool, bool restart) {
    const cg::Point first = stroke.strokeFirstTouchPoint();
    switch (stroke.state()) {
    case ui::GestureRecognizerState::Began:
        beginStroke(first, tool, stroke);
        // The gesture is recognised some way from where the touch came down, so the same event
        // also carries the stroke on to the present location. If the first read gave no pressure,
        // this call can send the begin.
        continueStroke(location, first, tool, stroke);
        break;
    case ui::GestureRecognizerState::Changed:
        if (restart) {
            // The cancel must come first: it drops the stroke so far and clears the flag before a
            // new begin goes out from the same first point.
            cancelStroke();
            beginStroke(first, tool, stroke);
        }
        continueStroke(location, first, tool, stroke);
        break;
    case ui::GestureRecognizerState::Ended: endStroke(location, first, tool, stroke); break;
    case ui::GestureRecognizerState::Cancelled: cancelStroke(); break;
    default: break;
    }
}

void SketchEditingDrawBehavior::updateStylusSettings() {
    const ModelPtr model = Model::instance();
    const AppDataPtr data = model ? model->appData() : nullptr;
    if (!data) return;
    const auto manager = STYStylusManager::instance();
    const auto& settings = data->activeBrushSettings();
    // Without active brush settings the velocity type falls back to 0; the other values come from
    // the app data.
    manager->updateVelocityStylus(settings ? settings->velocityType() : 0, data->velocityFilterLevel(),
                                  data->minVelocity(), data->maxVelocity());
    manager->updatePressureStylusFilterLevel(data->stylusFilterLevel());
}

float SketchEditingDrawBehavior::getPressureFromStylus(cg::Point point, bool isNewStroke,
                                                       STYUIStylusGestureRecognizer& gesture) {
    const auto manager = STYStylusManager::instance();
    const STYStylusPtr stylus = manager->activeStylus();
    const bool pressureStylusActive = manager->pressureStylusState() == STYStylusStateConnectedActive;
    // A finger used while a pressure stylus is connected gets the stylus's set finger pressure.
    // Returning here also keeps such strokes out of the count below.
    if (pressureStylusActive && !gesture.isStylusGesture() && stylus && !stylus->supportsMagicMods())
        return stylus->pressureForFinger();
    // The order of the tests matters: the count goes up only for a new stroke with the pressure
    // stylus active. Comparing for equality sends the event at stroke 30 and not at 31.
    if (isNewStroke && pressureStylusActive && ++drawStrokeCount == kStylusInUseStrokes) {
        AnalyticService::trackActionWithIdContextData(kAnalyticTrackStylusInUse,
                                                      {{"StylusName", ns::Value(stylus ? stylus->name() : "")}});
    }
    const ModelPtr model = Model::instance();
    const AppDataPtr data = model ? model->appData() : nullptr;
    const auto state = model ? model->sketchEditingState() : nullptr;
    // The filter gets the brush size as it appears on screen: size 10 at a zoom of 2 is passed as
    // 20. Without brush settings it is 0.
    const float viewScale = state ? transformScale(state->viewTransform()) : 1.0f;
    const float brushSize = data && data->activeBrushSettings() ? data->activeBrushSettings()->brushSize() : 0.0f;
    const bool useFilter = data && data->isPressureFilteringEnabled();
    return gesture.getFilteredPressure(point, viewScale * brushSize, isNewStroke, useFilter);
}
