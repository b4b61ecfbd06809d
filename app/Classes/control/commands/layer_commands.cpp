/*
 * Carries out the commands on the open page's layer stack, where index 0 is the photo layer and
 * drawing layers start at 1. Each change runs as work inside runLayerCommand, so a thrown error,
 * such as a bad index, ends up as a presented failure. Changes of the stack or of a layer's state
 * are held in an AutoLayersEditsGroup; erasing the content uses an undoable edit instead. Adding
 * and duplicating also stop quietly at the maximum number of layers.
 */
#include "app/Classes/control/commands/layer_commands.h"

#include <stdexcept>

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/control/commands/auto_undoable_edits_group.h"
#include "app/Classes/control/commands/layer_command_frame.h"
#include "app/Classes/control/commands/open_page_layers.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "app/Classes/control/services/analytic_service.h"
#include "xplat/libs/sketch/v1/src/graphics/graphic_duplicator.h"

namespace {

constexpr const char* kAddFailed = "$$$/AddSketchLayerHandler/Failed=Could not set visibility of the Sketch layer.";
constexpr const char* kReorderFailed = "$$$/ReorderSketchLayerHandler/Failed=Could not move the layer.";
constexpr const char* kDuplicateFailed = "$$$/DuplicateSketchLayerHandler/Failed=Could not duplicate the layer.";
constexpr const char* kDeleteFailed = "$$$/DeleteSketchLayerHandler/Failed=Could not delete the layer.";
constexpr const char* kSetActiveFailed = "$$$/SetActiveLayerHandler/Failed=Could not set the current layer.";
constexpr const char* kHideFailed = "$$$/HideLayerHandler/Failed=Could not set visibility of the layer.";
constexpr const char* kShowFailed = "$$$/ShowLayerHandler/Failed=Could not set visibility of the layer.";
constexpr const char* kOpacityFailed = "$$$/SetLayerOpacityHandler/Failed=Could not set the opacity of the layer.";
constexpr const char* kEraseAllFailed =
    "$$$/EraseAllArtworkInLayerHandler/Failed=Could not erase the contents of the layer.";

bool stackIsFull(const artwork::Artwork& drawing) { return layerCount(drawing) >= AppDataConstants::maximumLayers(); }

// One change of the layer at `index` (the photo layer allowed), as a change of the stack.
template <class Change>
void changeLayerAt(const char* failureText, int index, Change change) {
    // Capturing by reference is fine here because runLayerCommand calls the work before it
    // returns. If the lookup of the layer throws, the group's destructor still ends the layers
    // edit.
    runLayerCommand(failureText, [&](const std::shared_ptr<PageEditState>& state, artwork::Artwork& drawing) {
        AutoLayersEditsGroup stackEdit(state);
        change(*state, layerAtIndex(drawing, index));
    });
}

}  // namespace

void AddSketchLayerCommand::perform() {
    auto state = openEditState();
    if (!state) return;
    auto page = state->page();
    auto contents = page ? page->contents() : nullptr;
    if (!contents || !contents->artwork()) return;
    // The index of the top layer: with three layers this passes 2, and the new one lands at 3.
    performWithIndex(layerCount(*contents->artwork()) - 1);
}

void AddSketchLayerCommand::performWithIndex(int index) {
    // True when a failure was shown, the reverse of what runLayerCommand returns; the action is
    // then not tracked.
    const bool shown = !runLayerCommand(kAddFailed, [&](const std::shared_ptr<PageEditState>& state,
                                                        artwork::Artwork& drawing) {
        AutoLayersEditsGroup stackEdit(state);
        // The result is dropped; the call is here so that a bad index fails even when the stack is
        // full, and before a layer is created.
        layerAtIndex(drawing, index);
        if (stackIsFull(drawing)) return;
        auto layer = drawing.createLayer();
        insertLayerAt(drawing, index + 1, *layer);
        // Activated only after the insertion, so the active layer is already part of the stack.
        state->makeLayerActive(layer.get());
    });
    if (!shown) AnalyticService::trackActionWithId(kAnalyticTrackNewLayer);
}

void ReorderSketchLayerCommand::performWithSrcIndexDstIndex(int src, int dst) {
    runLayerCommand(kReorderFailed, [&](const std::shared_ptr<PageEditState>& state, artwork::Artwork& drawing) {
        requireDrawingLayerIndex(drawing, src);
        requireDrawingLayerIndex(drawing, dst);
        // Tested after both range checks, so an equal pair of bad indices still fails, while a
        // valid one opens no group.
        if (src == dst) return;
        AutoLayersEditsGroup stackEdit(state);
        // Remembered by pointer, because indices shift during the move and the active layer may
        // itself be the one taken out.
        artwork::Layer* active = state->activeLayer();
        auto moved = removeLayerAt(drawing, src);
        // dst needs no correction for the removal. With four layers, moving 1 to 3 leaves three,
        // so 3 is now the count and the layer goes on top; moving 3 to 1 inserts it before the
        // layer now at 1.
        insertLayerAt(drawing, dst, *moved);
        state->setActiveLayer(active);
    });
}

void DuplicateSketchLayerCommand::performWithIndex(int index) {
    const bool shown = !runLayerCommand(kDuplicateFailed, [&](const std::shared_ptr<PageEditState>& state,
                                                              artwork::Artwork& drawing) {
        // The index says only where the copy goes; the source is the active layer, wherever it
        // lies. With the active layer at 2 and index 2, the copy takes 2 and the source moves up
        // to 3.
        requireDrawingLayerIndex(drawing, index);
        if (stackIsFull(drawing)) return;
        artwork::Layer* source = state->activeLayer();
        if (!source) throw std::logic_error("no active layer to duplicate");
        AutoLayersEditsGroup stackEdit(state);
        auto copy = drawing.createLayer();
        graphics::GraphicDuplicator::duplicateChildren(*source, *copy, 1.0f);
        // Set separately, because opacity belongs to the layer and not to the children copied
        // above.
        copy->setOpacity(source->opacity());
        insertLayerAt(drawing, index, *copy);
    });
    if (!shown) AnalyticService::trackActionWithId(kAnalyticTrackDuplicateLayer);
}

void DeleteSketchLayerCommand::performWithIndex(int index) {
    runLayerCommand(kDeleteFailed, [&](const std::shared_ptr<PageEditState>& state, artwork::Artwork& drawing) {
        requireDrawingLayerIndex(drawing, index);
        // The count includes the photo layer, so 2 means a single drawing layer is left.
        if (layerCount(drawing) < 3) return;
        AutoLayersEditsGroup stackEdit(state);
        // The successor is chosen before the removal, while the indices still hold and the active
        // layer still exists. With four layers, deleting an active layer 1 activates 3, which then
        // drops to 2; deleting an active 3 activates 2. As at least three layers exist here, the
        // successor is never the layer being deleted.
        if (&layerAtIndex(drawing, index) == state->activeLayer())
            state->makeLayerActive(&layerAtIndex(drawing, index == 1 ? layerCount(drawing) - 1 : index - 1));
        removeLayerAt(drawing, index);
    });
}

void SetActiveLayerCommand::performWithIndex(int index) {
    // Index 0 is accepted, so the photo layer can become the active one.
    changeLayerAt(kSetActiveFailed, index, [](PageEditState& state, artwork::Layer& layer) { state.makeLayerActive(&layer); });
}

void HideLayerCommand::performWithIndex(int index) {
    changeLayerAt(kHideFailed, index, [](PageEditState&, artwork::Layer& layer) { layer.setVisible(false); });
}

void ShowLayerCommand::performWithIndex(int index) {
    changeLayerAt(kShowFailed, index, [](PageEditState&, artwork::Layer& layer) { layer.setVisible(true); });
}

void SetLayerOpacityCommand::performWithIndexAndOpacity(int index, float opacity) {
    changeLayerAt(kOpacityFailed, index, [opacity](PageEditState&, artwork::Layer& layer) { layer.setOpacity(opacity); });
}

void EraseAllArtworkInLayerCommand::perform() {
    runLayerCommand(kEraseAllFailed, [](const std::shared_ptr<PageEditState>& state, artwork::Artwork&) {
        artwork::Layer* layer = state->activeLayer();
        if (!layer) return;
        // Both returns come before the edit is opened, so a missing active layer or one holding a
        // picture leaves no undo step.
        if (layer->hasLayerImage()) return;
        // The edit has to be open before the first child is removed, so that the whole erase is
        // undone together.
        AutoUndoableEditsGroup edit(state, *layer);
        while (layer->numChildren() > 0) layer->removeLastChild();
        edit.finish(true);
    });
}
