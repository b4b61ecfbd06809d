#pragma once
// What every layer command shares: the open page's drawing, the refusal while an edit is open, and
// the reporting of a failure with the command's own text.

#include <functional>
#include <memory>

#include "app/Classes/model/page_edit_state.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"

// A change of the layer stack: not undoable, but the undo counts are brought up to date when it ends,
// since the active layer may have changed. A failure to open it is thrown as base::Fault.
class AutoLayersEditsGroup {
public:
    explicit AutoLayersEditsGroup(std::shared_ptr<PageEditState> editState);
    ~AutoLayersEditsGroup();
    AutoLayersEditsGroup(const AutoLayersEditsGroup&) = delete;
    AutoLayersEditsGroup& operator=(const AutoLayersEditsGroup&) = delete;

private:
    std::shared_ptr<PageEditState> editState_;
};

using LayerWork = std::function<void(const std::shared_ptr<PageEditState>&, artwork::Artwork&)>;

// Runs `work` on the open page. Nothing without a page or while an edit is open. An exception of the
// work is shown as a failure with `failureText` (an error that already is a command failure as it is).
// False only when a failure was shown.
bool runLayerCommand(const char* failureText, const LayerWork& work);

// Inserts `layer` so that it ends at `index` of the stack; `index` may be the count (on top).
void insertLayerAt(artwork::Artwork& drawing, int index, artwork::Layer& layer);
// Takes the layer at `index` out of the stack; the returned owner keeps it alive.
std::shared_ptr<artwork::Layer> removeLayerAt(artwork::Artwork& drawing, int index);
int layerCount(const artwork::Artwork& drawing);
// Throws std::out_of_range("layer index out of range") unless 1 <= index < count: a drawing layer.
void requireDrawingLayerIndex(const artwork::Artwork& drawing, int index);
