/*
 * Drops the stroke under way: the builder cancels it on the layer, the page's edit is aborted and
 * the session stops. The stroking flag is cleared even when there was no stroke to drop.
 */
#include <exception>

#include "app/Classes/control/commands/stroke_commands.h"
#include "app/Classes/control/commands/stroke_session.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "framework/Classes/model/kpx_errors.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

namespace {

constexpr const char* kCancelFailed = "$$$/CancelStrokeHandler/Failed=Could not draw";

}  // namespace

// Returns null when there was nothing to cancel. A failure is returned, not shown, so that callers
// other than perform can decide what to do with it.
ns::ErrorPtr CancelStrokeCommand::cancelStrokeAndClearStrokeCache(bool clear) {
    auto target = activeDrawingLayer();
    StrokeSession& session = StrokeSession::shared();
    ns::ErrorPtr failure;
    // Only a stroke's own edit is dropped: another edit of the page (a fill, a transform) is not ours.
    if (target && target->state->editInProgress() &&
        session.isOn(target->layer, {StrokeSession::Phase::Open, StrokeSession::Phase::Closing})) {
        PageEditState& state = *target->state;
        if (clear) session.strokeCache.reset();
        try {
            // The builder goes first, while the edit it drew under is still open.
            session.builder().cancelStroke(*target->layer);
            if (auto error = state.abortEditing()) throw base::Fault(error);
        } catch (const std::exception& e) {
            // When cancelStroke threw, the abort above was never reached, so the edit is dropped
            // here.
            state.abortEditing();
            failure = base::NSErrorWithException(e);
        }
        session.stop();
    }
    if (auto state = openEditState()) state->setIsStroking(false);
    return failure;
}

ns::ErrorPtr CancelStrokeCommand::cancelStroke() { return cancelStrokeAndClearStrokeCache(true); }

void CancelStrokeCommand::perform() {
    if (auto error = cancelStroke()) presentError(kpx::NSCommandFailed(kCancelFailed, error));
}
