#pragma once
// An undoable edit of one layer that is dropped unless it is finished: open it, change the layer, and
// call finish(true) before leaving the try block. Leaving the scope any other way (an exception, a
// failed close) rolls the layer back, so a journal is never left with an open group.

#include <memory>

#include "app/Classes/model/page_edit_state.h"
#include "xplat/libs/sketch/v1/src/artwork/layers.h"

class AutoUndoableEditsGroup {
public:
    // Opens the edit; the edit state's error is thrown as base::Fault and then nothing is open. A null
    // edit state opens nothing and the object holds nothing.
    AutoUndoableEditsGroup(std::shared_ptr<PageEditState> editState, artwork::Layer& layer);
    ~AutoUndoableEditsGroup();
    AutoUndoableEditsGroup(const AutoUndoableEditsGroup&) = delete;
    AutoUndoableEditsGroup& operator=(const AutoUndoableEditsGroup&) = delete;

    // true closes and keeps the edit, false drops it; either lets go of the edit state, so a second
    // call does nothing. A failed close throws base::Fault with the edit state's error and keeps
    // holding, so that the destructor drops the edit. A failed drop is ignored.
    void finish(bool keep);

    bool isOpen() const { return editState_ != nullptr; }

private:
    std::shared_ptr<PageEditState> editState_;
};
