/*
 * Stores the choice in the application data as 1 for after and 0 for during, then reports it;
 * without that data it does neither.
 */
#include "app/Classes/control/commands/smoothing_after_drawing_command.h"

#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"

void SmoothingAfterDrawingCommand::perform(bool after) {
    auto model = Model::instance();
    if (!model || !model->appData()) return;
    model->appData()->setStrokePostFitOption(after ? 1 : 0);
    AnalyticService::trackActionWithId(after ? kAnalyticTrackFitStrokesAfter : kAnalyticTrackFitStrokesBefore);
}
