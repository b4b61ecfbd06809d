/*
 * Opens an undoable edit on a layer and aborts it on destruction unless finish(true) has ended it.
 */
#include "app/Classes/control/commands/auto_undoable_edits_group.h"

#include <utility>

#include "xplat/libs/sketch/v1/src/base/platform/fault.h"

AutoUndoableEditsGroup::AutoUndoableEditsGroup(std::shared_ptr<PageEditState> editState, artwork::Layer& layer) {
    if (!editState) return;
    if (auto error = editState->beginEditingCanUndo(&layer, true)) throw base::Fault(error);
    // Held only once editing has begun; with a null state the group does nothing.
    editState_ = std::move(editState);
}

AutoUndoableEditsGroup::~AutoUndoableEditsGroup() { finish(false); }

void AutoUndoableEditsGroup::finish(bool keep) {
    if (!editState_) return;
    if (keep) {
        // A throw here leaves the state held, so the destructor aborts the edit.
        if (auto error = editState_->endEditing()) throw base::Fault(error);
    } else {
        editState_->abortEditing();
    }
    editState_.reset();
}
