/*
 * Adds the next sample to the open stroke, and redraws the whole stroke when one begun with the
 * eraser turns out to come from a brush. The redraw depends on the samples kept in the shared
 * session's stroke cache.
 */
#include <exception>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/stroke_commands.h"
#include "app/Classes/control/commands/stroke_session.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "framework/Classes/model/kpx_errors.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

namespace {

constexpr const char* kContinueFailed = "$$$/ContinueStrokeHandler/Failed=Could not draw";

}  // namespace

void ContinueStrokeCommand::performWithPointPressure(cg::Point point, float pressure) {
    auto target = activeDrawingLayer();
    StrokeSession& session = StrokeSession::shared();
    if (!target || !target->state->editInProgress() || !session.isOn(target->layer, {StrokeSession::Phase::Open}))
        return;
    try {
        const geom::Vector<2, float> at{static_cast<float>(point.x), static_cast<float>(point.y)};
        operators::StrokeBuilder& builder = session.builder();
        // Only a builder of type 1 turns pressure into width; for the others the pressure is
        // ignored and the eraser's width is used.
        if (builder.type() == 1) {
            builder.addSample(*target->layer, at, BeginStrokeCommand::mapPressureToWidth(pressure));
        } else {
            builder.addSample(*target->layer, at, eraserSampleWidth());
        }
    } catch (const std::exception& e) {
        presentError(kpx::NSCommandFailed(kContinueFailed, base::NSErrorWithException(e)));
    }
}

void ContinueStrokeCommand::performWithPointPressureTool(cg::Point point, float pressure, const std::string& tool) {
    StrokeSession& session = StrokeSession::shared();
    // The sample is cached before the tool is compared, so a redraw includes the current point
    // too.
    if (session.strokeCache) session.strokeCache->push_back({point, pressure});
    if (!session.toolWasEraser || tool == kEraser || !session.strokeCache) {
        performWithPointPressure(point, pressure);
        return;
    }
    // Begun with the eraser, now coming with a brush: draw the whole stroke again as a brush stroke.
    CancelStrokeCommand::cancelStrokeAndClearStrokeCache(false);
    // The loop runs over a copy, so a change to the session's cache during the redraw cannot
    // invalidate it.
    const std::vector<StrokeData> samples = *session.strokeCache;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // With three cached samples the first begins the new stroke and the other two continue it.
        // They go through the overload without a tool, which neither caches them again nor
        // re-enters this branch.
        if (i == 0)
            BeginStrokeCommand::performWithPointPressureToolAndInputScale(samples[i].location, samples[i].pressure,
                                                                          tool, session.beginningScale);
        else
            performWithPointPressure(samples[i].location, samples[i].pressure);
    }
}
