/*
 * The common frame of the layer commands. A command hands its work to runLayerCommand, which finds
 * the open page's drawing, runs the work at once and turns an exception into a presented error.
 * Inside the work, AutoLayersEditsGroup brackets the change of the stack, and the index helpers
 * check, insert and remove layers.
 */
#include "app/Classes/control/commands/layer_command_frame.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "app/Classes/control/commands/any_command.h"
#include "app/Classes/control/commands/open_page_layers.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

AutoLayersEditsGroup::AutoLayersEditsGroup(std::shared_ptr<PageEditState> editState) {
    // When this throws, the destructor does not run, so a group that failed to open is not ended
    // either.
    if (auto error = editState->beginLayersEdits()) throw base::Fault(error);
    editState_ = std::move(editState);
}

AutoLayersEditsGroup::~AutoLayersEditsGroup() { editState_->endLayersEdits(); }

bool runLayerCommand(const char* failureText, const LayerWork& work) {
    auto state = openEditState();
    if (!state || state->editInProgress()) return true;
    try {
        work(state, openPageArtwork(*state));
    } catch (const std::exception& e) {
        AnyCommand::presentError(layerCommandFailure(failureText, base::NSErrorWithException(e)));
        return false;
    }
    return true;
}

void insertLayerAt(artwork::Artwork& drawing, int index, artwork::Layer& layer) {
    artwork::Layers& layers = drawing.layers();
    // The count itself is no existing position to insert before, so that case appends.
    if (index == layerCount(drawing))
        layers.addChild(layer);
    else
        layers.insertChild(layers.beginAt(index), layer);
}

std::shared_ptr<artwork::Layer> removeLayerAt(artwork::Artwork& drawing, int index) {
    artwork::Layer& layer = layerAtIndex(drawing, index);
    // The owner is taken before the removal, since the stack may hold the last other reference to
    // the layer.
    auto owner = std::static_pointer_cast<artwork::Layer>(layer.shared_from_this());
    drawing.layers().removeChild(drawing.layers().beginAt(index));
    return owner;
}

int layerCount(const artwork::Artwork& drawing) { return static_cast<int>(drawing.layers().numChildren()); }

void requireDrawingLayerIndex(const artwork::Artwork& drawing, int index) {
    if (index < 1 || index >= layerCount(drawing)) throw std::out_of_range("layer index out of range");
}
