#include "app/Classes/control/commands/sketching_operations.h"

#include "app/Classes/control/commands/stroke_commands.h"
#include "app/Classes/model/model.h"

void SketchingOperations::cancelStrokeForPage(const std::shared_ptr<IPageInstance>& page) {
    auto model = Model::instance();
    auto state = model ? model->sketchEditingState() : nullptr;
    if (!state || !state->editInProgress() || !page || state->page() != page) return;
    CancelStrokeCommand::cancelStroke();
}
