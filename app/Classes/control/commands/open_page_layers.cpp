/*
 * Looks up the open page's drawing and a layer in it, throwing when either is missing, and turns
 * an error into one that a command can show.
 */
#include "app/Classes/control/commands/open_page_layers.h"

#include <stdexcept>

#include "app/Classes/model/page_contents.h"
#include "framework/Classes/model/kpx_errors.h"

artwork::Artwork& openPageArtwork(const PageEditState& state) {
    auto page = state.page();
    auto contents = page ? page->contents() : nullptr;
    artwork::Artwork* drawing = contents ? contents->artwork() : nullptr;
    if (!drawing) throw std::logic_error("the open page has no drawing");
    return *drawing;
}

artwork::Layer& layerAtIndex(artwork::Artwork& drawing, int index) {
    // A child that is not a Layer makes the cast null and is reported as out of range too.
    auto* layer = dynamic_cast<artwork::Layer*>(&drawing.layers().childAt(index));
    if (!layer) throw std::out_of_range("layer index out of range");
    return *layer;
}

ns::ErrorPtr layerCommandFailure(const std::string& message, const ns::ErrorPtr& error) {
    // Returned as it is, so that its own text is not buried under a second one.
    if (error && error->domain() == kpx::kCommandErrorDomain) return error;
    return kpx::NSCommandFailed(message, error);
}
