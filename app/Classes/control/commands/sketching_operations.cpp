/*
 * Deals with a stroke that is still being drawn when its page is to be saved: it is either
 * cancelled, or its preview figure is found so that the snapshot can leave it out. Both paths act
 * only while an edit is in progress on the very page object given.
 */
#include "app/Classes/control/commands/sketching_operations.h"

#include "app/Classes/control/commands/stroke_commands.h"
#include "app/Classes/control/commands/stroke_session.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "app/Classes/model/model.h"

void SketchingOperations::cancelStrokeForPage(const std::shared_ptr<IPageInstance>& page) {
    auto model = Model::instance();
    auto state = model ? model->sketchEditingState() : nullptr;
    if (!state || !state->editInProgress() || !page || state->page() != page) return;
    CancelStrokeCommand::cancelStroke();
}

const graphics::Graphic* SketchingOperations::strokeUnderWayForPage(const std::shared_ptr<IPageInstance>& page) {
    auto model = Model::instance();
    auto state = model ? model->sketchEditingState() : nullptr;
    if (!state || !state->editInProgress() || !page || state->page() != page) return nullptr;
    const StrokeSession& session = StrokeSession::shared();
    // An edit can be in progress without a stroke, and then the layer's last child is finished
    // work, not a preview.
    if (session.phase() == StrokeSession::Phase::None) return nullptr;
    // The stroke builder draws the stroke under way as the last child of its layer until it commits.
    artwork::Layer* layer = session.layer();
    if (!layer || layer->numChildren() == 0) return nullptr;
    return dynamic_cast<const graphics::FigureGraphic*>(layer->getLastChild());
}
