/*
 * Steps the history of the open page back or forward by one and presents a failed step as a
 * command error that wraps the cause.
 */
#include "app/Classes/control/commands/undo_redo_commands.h"

#include "app/Classes/model/model.h"
#include "framework/Classes/model/kpx_errors.h"

namespace {

constexpr const char* kUndoFailed = "$$$/UndoHandler/Failed=Could not undo";
constexpr const char* kRedoFailed = "$$$/RedoHandler/Failed=Could not redo";

std::shared_ptr<PageEditState> openEditState() {
    auto model = Model::instance();
    return model ? model->sketchEditingState() : nullptr;
}

}  // namespace

void UndoDrawingCommand::perform() {
    auto state = openEditState();
    // The null test comes first because the other two read the state. A zero count or an open edit
    // returns silently, without an error.
    if (!state || state->undoCount() == 0 || state->editInProgress()) return;
    if (auto error = state->undoChanges()) presentError(kpx::NSCommandFailed(kUndoFailed, error));
}

void RedoDrawingCommand::perform() {
    auto state = openEditState();
    if (!state || state->redoCount() == 0 || state->editInProgress()) return;
    if (auto error = state->redoChanges()) presentError(kpx::NSCommandFailed(kRedoFailed, error));
}
