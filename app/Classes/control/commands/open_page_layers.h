#pragma once
// The open page's drawing and its layers as the layer commands reach them, and the reporting of their
// failures.

#include <memory>
#include <string>

#include "app/Classes/model/page_edit_state.h"
#include "platform/foundation/error.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"

// The drawing of the edit state's page; throws std::logic_error when the page has none.
artwork::Artwork& openPageArtwork(const PageEditState& state);

// The layer at `index` of the stack, counted from the photo layer at 0; throws
// std::out_of_range("layer index out of range") outside the stack.
artwork::Layer& layerAtIndex(artwork::Artwork& drawing, int index);

// The command error to show for `error`: an error that already is a command failure as it is, any
// other wrapped with `message`.
ns::ErrorPtr layerCommandFailure(const std::string& message, const ns::ErrorPtr& error);
