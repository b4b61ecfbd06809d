/*
 * Mirrors one layer of the open page about the centre of its own content, inside one undoable
 * edit. The direction is meant as seen on screen, so the view's rotation decides which axis of the
 * drawing is mirrored. Without a page, or while an edit is open, the layer stays as it is.
 */
#include <cmath>
#include <exception>

#include "app/Classes/control/commands/auto_undoable_edits_group.h"
#include "app/Classes/control/commands/layer_transform_commands.h"
#include "app/Classes/control/commands/open_page_layers.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "app/Classes/control/services/analytic_service.h"
#include "framework/Classes/iosplus/kpx_geometry_functions.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"

namespace {

constexpr const char* kFlipFailed = "$$$/FlipSketchLayerHandler/Failed=Could not flip the layer.";

// A view turned by exactly a quarter either way swaps what the screen's axes show of the drawing.
bool viewTurnedQuarter(const cg::AffineTransform& view) {
    const float halfTurns = static_cast<float>(kpx::CGAffineTransformGetRotation(view) / M_PI);
    return halfTurns == 0.5f || halfTurns == -0.5f;
}

// The mirror about the box's centre, along x when `horizontal`, else along y.
geom::Affinity<float> mirrorAbout(const geom::Box<float>& box, bool horizontal) {
    // The shift by the sum of both edges keeps the box in place: with x0 = 10 and x1 = 30, x
    // becomes 40 - x, so 10 and 30 trade places and the centre 20 stays.
    if (horizontal) return geom::Affinity<float>(-1, 0, 0, 1, box.x0 + box.x1, 0);
    return geom::Affinity<float>(1, 0, 0, -1, 0, box.y0 + box.y1);
}

}  // namespace

void FlipLayerCommand::performWithIndexFlipDirection(int index, int direction) {
    auto state = openEditState();
    if (state && !state->editInProgress()) {
        try {
            artwork::Layer& layer = layerAtIndex(openPageArtwork(*state), index);
            AutoUndoableEditsGroup edit(state, layer);
            const geom::Box<float> bounds = graphics::AllGraphicsTightBounds::calculate(layer);
            const bool quarter = viewTurnedQuarter(state->viewTransform());
            // Direction 0 mirrors along x in an unturned view and along y in one turned by a
            // quarter; direction 1 does the opposite. Any other value mirrors along y.
            const bool horizontal = (direction == 0 && !quarter) || (direction == 1 && quarter);
            // An empty box has no centre to mirror about.
            if (!bounds.isEmpty()) graphics::AllGraphicsAffineTransformer::transform(layer, mirrorAbout(bounds, horizontal));
            edit.finish(true);
        } catch (const std::exception& e) {
            presentError(layerCommandFailure(kFlipFailed, base::NSErrorWithException(e)));
            return;
        }
    }
    AnalyticService::trackActionWithId(kAnalyticTrackFlipLayer);
}
