/*
 * Applies tool choices to the application data and reports them to analytics. Choosing a tool
 * updates the selection, the tool left and the last-tool records; swapping replaces the brush
 * record of the selected slot; the toolbar command stores a side. Each command returns before
 * tracking when there is no model or nothing to apply.
 */
#include "app/Classes/control/commands/tool_commands.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"

namespace {

// The pointer is borrowed from the model, which keeps ownership, and is null without a model.
AppData* appData() {
    auto model = Model::instance();
    return model ? model->appData().get() : nullptr;
}

}  // namespace

void ToolSelectedCommand::performWithToolSelected(const std::string& tool) {
    AppData* data = appData();
    if (!data || tool == data->toolSelected()) return;
    // Copied before setToolSelected overwrites the value, which is still needed as the previous
    // tool.
    const std::string previous = data->toolSelected();
    // Leaving the colour pickers returns to the tool in use before; that is no choice of a tool.
    const bool track = previous != kEyedropper && previous != kColorCapture;
    data->setToolSelected(tool);
    data->setPreviousTool(previous);
    // Asks about the tool stored just above, so the selection must be set first.
    if (data->isBrushToolSelected()) {
        data->setActiveBrushSettings(data->settingsForBrush(tool));
        data->setLastPaintingToolSelected(tool);
        data->setLastPaintingOrEraserToolSelected(tool);
        const auto& settings = data->activeBrushSettings();
        if (track && settings && !settings->brushType().empty())
            AnalyticService::trackActionWithId(std::string(kAnalyticTrackBrushSelected) + "_" + settings->brushType());
    } else if (tool == kPaintBucket) {
        data->setLastPaintingToolSelected(tool);
        data->setLastPaintingOrEraserToolSelected(tool);
        if (track) AnalyticService::trackActionWithId(kAnalyticTrackPaintBucketToolSelected);
    } else if (tool == kEraser) {
        // The last painting tool stays, so a colour picked now still reaches the brush or bucket
        // used before.
        data->setLastPaintingOrEraserToolSelected(tool);
    }
}

void ToolSwapCommand::performWithToolType(const std::string& type) {
    AppData* data = appData();
    if (!data || !data->isBrushToolSelected()) return;
    // Only the four brush types have settings; anything else would leave the slot without a record.
    auto settings = AppData::defaultSettingsForBrushToolType(type);
    if (!settings) return;
    // Slot and active brush get the same record; setting only one would send later brush changes
    // to a record the slot does not hold.
    data->setSettingsForBrush(settings, data->toolSelected());
    data->setActiveBrushSettings(settings);
    AnalyticService::trackActionWithId(kAnalyticTrackToolSwap);
}

void ToolbarPositionCommand::performWithToolbarPosition(std::int32_t position) {
    AppData* data = appData();
    if (!data || position == data->toolbarPosition()) return;
    data->setToolbarPosition(position);
    // Any position but 0 counts as right.
    AnalyticService::trackActionWithId(position != 0 ? kAnalyticTrackToolbarRight : kAnalyticTrackToolbarLeft);
}
