// The edit state's undo groups over the per-layer journals, the edits built on them, the toolbar's
// counts and the release of history on a memory warning.

#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>

#include "app/Classes/model/page_edit_state.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

namespace {

// Each layer is its own partition under the per-layer undo policy.
artwork::Partition& partitionOf(artwork::Layer& layer) {
    auto* partition = dynamic_cast<artwork::Partition*>(layer.collective());
    if (!partition) throw std::logic_error("layer has no undo partition");
    return *partition;
}

// Runs journal work; a standard exception becomes the error, anything else passes on.
template <class Work>
ns::ErrorPtr journalStep(Work&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        return base::NSErrorWithException(e);
    }
    return nullptr;
}

// The layer's partition for `step`, or the error of finding none.
template <class Step>
ns::ErrorPtr onPartitionOf(artwork::Layer& layer, Step&& step) {
    artwork::Partition* partition = nullptr;
    if (auto error = journalStep([&] { partition = &partitionOf(layer); })) return error;
    return step(*partition);
}

}  // namespace

ns::ErrorPtr PageEditState::beginUndoGroupCanUndo(artwork::Partition& partition, bool canUndo) {
    return journalStep([&] {
        artwork::Journal& journal = partition.journal();
        // An edit that cannot be undone cuts the history: nothing older may be undone across it.
        if (!canUndo) journal.clear();
        journal.beginGroup();
        if (canUndo) journal.mark();
    });
}

ns::ErrorPtr PageEditState::revertUndoGroup(artwork::Partition& partition) {
    return journalStep([&] {
        artwork::Journal& journal = partition.journal();
        journal.abortGroup();
        journal.beginGroup();
        journal.mark();
    });
}

ns::ErrorPtr PageEditState::endUndoGroup(artwork::Partition& partition) {
    return journalStep([&] {
        artwork::Journal& journal = partition.journal();
        journal.endGroup();
        journal.trimBack();
        while (journal.numBack(false) > kMaximumUndoSteps) journal.popFront();
    });
}

ns::ErrorPtr PageEditState::abortUndoGroup(artwork::Partition& partition) {
    return journalStep([&] { partition.journal().abortGroup(); });
}

ns::ErrorPtr PageEditState::beginEditingCanUndo(artwork::Layer* layer, bool canUndo) {
    if (!layer || editInProgress()) return nullptr;
    editingLayer_ = graphics::Handle<artwork::Layer>(layer);
    if (auto error = onPartitionOf(*layer, [&](artwork::Partition& p) { return beginUndoGroupCanUndo(p, canUndo); }))
        return error;
    setEditMode(kEditModeEditing);
    return nullptr;
}

ns::ErrorPtr PageEditState::revertEditing() {
    artwork::Layer* layer = editingLayer_.get();
    if (!layer || !editInProgress()) return nullptr;
    return onPartitionOf(*layer, [&](artwork::Partition& p) { return revertUndoGroup(p); });
}

ns::ErrorPtr PageEditState::endEditing() { return closeEditing(&PageEditState::endUndoGroup); }

ns::ErrorPtr PageEditState::abortEditing() { return closeEditing(&PageEditState::abortUndoGroup); }

ns::ErrorPtr PageEditState::closeEditing(ns::ErrorPtr (PageEditState::*closeGroup)(artwork::Partition&)) {
    artwork::Layer* layer = editingLayer_.get();
    if (!layer || !editInProgress()) return nullptr;
    auto error = onPartitionOf(*layer, [&](artwork::Partition& p) {
        setEditMode(kEditModeNone);
        editingLayer_ = {};
        return (this->*closeGroup)(p);
    });
    updateUndoRedoCounts();
    return error;
}

ns::ErrorPtr PageEditState::undoChanges() {
    return onActiveJournal([](artwork::Journal& journal) {
        journal.trimBack();
        journal.rollBack();
    });
}

ns::ErrorPtr PageEditState::redoChanges() {
    return onActiveJournal([](artwork::Journal& journal) { journal.rollForward(); });
}

ns::ErrorPtr PageEditState::onActiveJournal(const std::function<void(artwork::Journal&)>& work) {
    artwork::Layer* layer = activeLayer();
    if (!layer) return nullptr;
    auto error = onPartitionOf(*layer, [&](artwork::Partition& p) { return journalStep([&] { work(p.journal()); }); });
    // Also after a failure: the journal may have moved part of the way.
    updateUndoRedoCounts();
    return error;
}

ns::ErrorPtr PageEditState::endLayersEdits() {
    updateUndoRedoCounts();
    return nullptr;
}

void PageEditState::updateUndoRedoCounts() {
    std::int32_t undo = 0;
    std::int32_t redo = 0;
    artwork::Layer* layer = activeLayer();
    if (layer && layer->visible()) {
        if (auto* partition = dynamic_cast<artwork::Partition*>(layer->collective())) {
            undo = partition->journal().numBack(true);
            redo = partition->journal().numForward();
        }
    }
    setUndoCount(undo);
    setRedoCount(redo);
}

void PageEditState::freeUpMemory() {
    artwork::Artwork* drawing = artwork();
    if (!drawing) return;
    artwork::Layer* active = activeLayer();
    try {
        for (graphics::Graphic& child : drawing->layers()) {
            auto* layer = dynamic_cast<artwork::Layer*>(&child);
            if (!layer) continue;
            artwork::Journal& journal = partitionOf(*layer).journal();
            if (layer == active) {
                const int keep = std::max(1, journal.numBack(false) / 2);
                while (journal.numBack(false) > keep) journal.popFront();
            } else {
                journal.clear();
            }
        }
    } catch (const std::exception&) {
        // Whatever was freed before stays freed; the warning asks for nothing more.
    }
    updateUndoRedoCounts();
}
