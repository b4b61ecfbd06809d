/*
 * Finds the page open for editing afresh on each call and walks from its edit state to the
 * drawing's layers. A missing link anywhere on that path ends in null, -1 or 0, so callers test
 * the result instead of the steps.
 */
#include "app/Classes/view/nav/layers/layers_panel_page.h"

#include "app/Classes/model/model.h"
#include "app/Classes/model/page_contents.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/uikit/kpx_view_constants.h"

namespace layers_panel {

std::shared_ptr<PageEditState> editState() { return tool_settings::openPageEditState(); }

artwork::Layers* pageLayers() {
    auto state = editState();
    auto page = state ? state->page() : nullptr;
    auto contents = page ? page->contents() : nullptr;
    artwork::Artwork* drawing = contents ? contents->artwork() : nullptr;
    // A plain pointer into the drawing, not an owner: fetch it again for each use instead of
    // storing it.
    return drawing ? &drawing->layers() : nullptr;
}

int indexOfLayer(const artwork::Layer* layer) {
    artwork::Layers* layers = pageLayers();
    // Both pointers are tested first because indexOfChild takes a reference.
    return layers && layer ? layers->indexOfChild(*layer) : -1;
}

int layerCount() {
    artwork::Layers* layers = pageLayers();
    return layers ? static_cast<int>(layers->numChildren()) : 0;
}

bool isPad() { return KPXViewConstants::layoutType() == 1; }

}  // namespace layers_panel
