/*
 * A merge copies the content of a run of layers into a new one, takes the originals out of the
 * stack and leaves the page in the merge-pending mode. That mode decides what may follow:
 * confirming lets the originals go, while a rollback puts them back and removes the merged layer.
 * The originals are held in a process-wide list tied to one page, with the edit state's two slots
 * as a check and a fallback.
 */
#include "app/Classes/control/commands/merge_layers_commands.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/Classes/control/commands/layer_command_frame.h"
#include "app/Classes/control/commands/open_page_layers.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "app/Classes/control/services/analytic_service.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"
#include "xplat/libs/sketch/v1/src/graphics/graphic_duplicator.h"

namespace {

constexpr const char* kMergeFailed = "$$$/MergeSketchLayersHandler/Failed=Could not merge the layers.";
constexpr const char* kCancelFailed = "$$$/MergeSketchLayersHandler/FailedCancel=Could not cancel merge layer operation.";

// Every layer a pending merge took out of the stack, bottom first. The edit state's two slots hold only
// the two lowest; this keeps them all, for the page whose merge it is.
struct PendingMergeSources {
    // Weak, so the list does not keep a page alive; for a page that is gone, lock() gives null and
    // the list no longer matches.
    std::weak_ptr<PageEditState> page;
    std::vector<std::shared_ptr<artwork::Layer>> layers;
};
PendingMergeSources& pendingSources() {
    static PendingMergeSources sources;
    return sources;
}

void forgetSources(PageEditState& state) {
    state.setMergeSourceLayer1(nullptr);
    state.setMergeSourceLayer2(nullptr);
    pendingSources() = {};
}

// The held layers of this page's merge, bottom first: the full list when it is this page's and agrees
// with the edit state's slots, else what the slots hold.
std::vector<std::shared_ptr<artwork::Layer>> sourcesOf(const std::shared_ptr<PageEditState>& state) {
    const PendingMergeSources& held = pendingSources();
    // The slot must hold the same lowest layer, or the list is not taken as this merge's. The
    // fallback can give back two layers at most.
    if (held.page.lock() == state && !held.layers.empty() && held.layers.front().get() == state->mergeSourceLayer1())
        return held.layers;
    std::vector<std::shared_ptr<artwork::Layer>> slots;
    for (artwork::Layer* layer : {state->mergeSourceLayer1(), state->mergeSourceLayer2()})
        if (layer) slots.push_back(std::static_pointer_cast<artwork::Layer>(layer->shared_from_this()));
    return slots;
}

// Puts `sources` back in order directly above `merged`, activates the top one (active before the
// merge) and drops `merged`.
void restoreSources(PageEditState& state, artwork::Artwork& drawing, artwork::Layer& merged,
                    const std::vector<std::shared_ptr<artwork::Layer>>& sources) {
    // After merging 1 to 3 the merged layer sits at 1, so `above` is 2: the sources go in at 2, 3
    // and 4, and removing index 1 shifts them down to 1, 2 and 3.
    const int above = drawing.layers().indexOfChild(merged) + 1;
    if (above < 1) throw std::logic_error("the merged layer is not in the stack");
    for (std::size_t i = 0; i < sources.size(); ++i) insertLayerAt(drawing, above + static_cast<int>(i), *sources[i]);
    if (!sources.empty()) state.makeLayerActive(sources.back().get());
    removeLayerAt(drawing, above - 1);
}

}  // namespace

void MergeSketchLayersCommand::performFromIndexToIndex(int from, int to) {
    runLayerCommand(kMergeFailed, [&](const std::shared_ptr<PageEditState>& state, artwork::Artwork& drawing) {
        // The checks come before the first change to the stack. With four layers, from 3 and to 1
        // pass; equal indices are refused, and so is index 0.
        if (from - to <= 0) throw std::logic_error("MergeSketchLayersCommand requires at least two layer indices.");
        if (layerCount(drawing) <= 2)
            throw std::logic_error("MergeSketchLayersCommand requires that there be at least three layers.");
        if (from >= layerCount(drawing) || to <= 0) throw std::out_of_range("layer index out of range");
        AutoLayersEditsGroup stackEdit(state);
        auto merged = drawing.createLayer();
        insertLayerAt(drawing, from + 1, *merged);
        forgetSources(*state);
        std::vector<std::shared_ptr<artwork::Layer>> taken;
        try {
            // The index stays at `to` because each removal moves the next source down into it:
            // with 3 and 1 the loop runs three times and takes the old layers 1, 2 and 3.
            for (int i = 0; i <= from - to; ++i) {
                artwork::Layer& source = layerAtIndex(drawing, to);
                // Copied, not moved, so the source keeps its own content for a cancel.
                graphics::GraphicDuplicator::duplicateChildren(source, *merged, source.opacity());
                taken.push_back(removeLayerAt(drawing, to));
            }
        } catch (...) {
            // A merge that stopped part of the way puts back what it took.
            restoreSources(*state, drawing, *merged, taken);
            throw;
        }
        state->setMergeSourceLayer1(taken[0].get());
        state->setMergeSourceLayer2(taken[1].get());
        pendingSources() = {state, taken};
        state->setEditMode(PageEditState::kEditModeMergePending);
        state->makeLayerActive(merged.get());
    });
}

void ConfirmMergeSketchLayersCommand::perform() {
    auto state = openEditState();
    if (!state) return;
    forgetSources(*state);
    if (state->editMode() != PageEditState::kEditModeMergePending) return;
    state->setEditMode(PageEditState::kEditModeNone);
    AnalyticService::trackActionWithId(kAnalyticTrackMergeLayers);
}

void CancelMergeSketchLayersCommand::perform() {
    if (auto error = LayersOperations::rollbackMerge()) presentError(layerCommandFailure(kCancelFailed, error));
}

ns::ErrorPtr LayersOperations::rollbackMerge() {
    auto state = openEditState();
    if (!state || state->editMode() != PageEditState::kEditModeMergePending) return nullptr;
    try {
        artwork::Artwork& drawing = openPageArtwork(*state);
        AutoLayersEditsGroup stackEdit(state);
        // The merged layer is found as the active one, which the merge made it. If another layer
        // became active while the merge waits, that one would be removed instead.
        artwork::Layer* merged = state->activeLayer();
        if (!merged) throw std::logic_error("no merged layer is active");
        restoreSources(*state, drawing, *merged, sourcesOf(state));
        // Only after the restore, which reads the slots and the list. A throw before this point
        // leaves the mode pending.
        forgetSources(*state);
        state->setEditMode(PageEditState::kEditModeNone);
    } catch (const std::exception& e) {
        return base::NSErrorWithException(e);
    }
    return nullptr;
}
