#pragma once
// The layer changes shared by several commands, each returning its error instead of showing it.

#include <memory>

#include "app/Classes/model/page_edit_state.h"
#include "platform/foundation/error.h"
#include "platform/graphics/affine_transform.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

class LayersOperations {
public:
    LayersOperations() = delete;

    // Puts the picture into the photo layer, stored as a new JPEG resource of the page that replaces
    // the old picture's. A picture larger than the largest allowed is scaled down first. Only the
    // linear part of `transform` is used; the result covers `destination` (drawing coordinates)
    // without growing beyond the canvas, and is pushed back onto the canvas where it overhangs. The
    // photo layer becomes visible and loses its undo history. On failure nothing has changed.
    static ns::ErrorPtr editStateSetImage(const std::shared_ptr<PageEditState>& state, const cg::ImagePtr& image,
                                          const cg::Rect& destination, const cg::AffineTransform& transform);
    // Takes the picture out of the photo layer and marks its resource removed.
    static ns::ErrorPtr editStateClearImage(const std::shared_ptr<PageEditState>& state);
    static ns::ErrorPtr editStateShowLayer(const std::shared_ptr<PageEditState>& state, artwork::Layer& layer);
    // Puts every merged layer back in its place, active as before, and drops the merged one. Nothing
    // without a page or a pending merge.
    static ns::ErrorPtr rollbackMerge();
};
