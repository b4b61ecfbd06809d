/*
 * Sends each brush change through one helper that looks up the active settings record at the
 * moment of the call, so the change lands on whichever slot is active then. The stroke counter is
 * the exception, as it belongs to the application data and not to a brush.
 */
#include "app/Classes/control/commands/brush_settings_commands.h"

#include <utility>

#include "app/Classes/model/model.h"

namespace {

// Calls the change at most once and before returning, which is why the callers' lambdas may
// capture their arguments by reference and move from them.
template <class Change>
void changeActiveBrush(Change&& change) {
    auto model = Model::instance();
    if (!model || !model->appData()) return;
    if (const auto& settings = model->appData()->activeBrushSettings()) change(*settings);
}

}  // namespace

void BrushSizeCommand::performWithBrushSize(float size) {
    changeActiveBrush([&](StrokeSettingsData& s) { s.setBrushSize(size); });
}

void BrushOpacityCommand::performWithOpacity(float opacity) {
    changeActiveBrush([&](StrokeSettingsData& s) { s.setOpacity(opacity); });
}

// The colour is moved into the record; with no active record it is simply dropped.
void BrushColorCommand::performWithColor(KPXColorValuePtr color) {
    changeActiveBrush([&](StrokeSettingsData& s) { s.setColor(std::move(color)); });
}

void BrushYScaleCommand::performWithBrushYScale(float yScale) {
    changeActiveBrush([&](StrokeSettingsData& s) { s.setBrushYScale(yScale); });
}

void BrushAngleCommand::performWithBrushAngle(float angle) {
    changeActiveBrush([&](StrokeSettingsData& s) { s.setBrushAngle(angle); });
}

void BrushVelocityTypeCommand::performWithVelocityType(std::int32_t velocityType) {
    changeActiveBrush([&](StrokeSettingsData& s) { s.setVelocityType(velocityType); });
}

void BrushTaperLengthCommand::performWithTaperLength(float taperLength) {
    changeActiveBrush([&](StrokeSettingsData& s) { s.setTaperLength(taperLength); });
}

void BrushFidelityCommand::performWithFidelity(float fidelity) {
    changeActiveBrush([&](StrokeSettingsData& s) { s.setFidelity(fidelity); });
}

void RevertBrushSettingsCommand::performWithSettings(const StrokeSettingsDataPtr& settings) {
    changeActiveBrush([&](StrokeSettingsData& s) { s.copySettingsFrom(settings); });
}

// Restarts the count that BeginStrokeCommand raises with each brush stroke.
void ResetBrushStrokeCounterCommand::perform() {
    if (auto model = Model::instance(); model && model->appData()) model->appData()->setBrushStrokeCounter(0);
}
