/*
 * Ends a stroke in two stages: the samples are finished and the session closed at once, then the
 * commit turns the stroke into a finished edit. The commit may wait for the next display refresh,
 * and commitWaitingStroke lets a caller bring it forward. The session's serial number ties a
 * commit to its stroke, so a late one cannot touch a newer stroke.
 */
#include <cstdint>
#include <exception>

#include "app/Classes/control/commands/delayed_perform.h"
#include "app/Classes/control/commands/stroke_commands.h"
#include "app/Classes/control/commands/stroke_session.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "framework/Classes/model/kpx_errors.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

namespace {

constexpr const char* kEndStrokeFailed = "$$$/EndStrokeHandler/Failed=Could not draw";

// Commits stroke number `stroke`. A commit that comes after its stroke was cancelled only clears the
// stroking flag; one that comes after a newer stroke began leaves that stroke alone.
void commitStrokeNumber(float inputScale, std::uint64_t stroke) {
    StrokeSession& session = StrokeSession::shared();
    if (session.serial() != stroke) return;
    auto target = activeDrawingLayer();
    ns::ErrorPtr failure;
    if (target && target->state->editInProgress() &&
        session.isOn(target->layer, {StrokeSession::Phase::Open, StrokeSession::Phase::Closing})) {
        PageEditState& state = *target->state;
        try {
            const int produced = session.builder().endStroke(*target->layer, inputScale);
            // If endStroke returns 0 the edit is aborted, and from 1 up it is ended. An error from
            // either call is thrown, to share the cleanup below with exceptions from the builder.
            if (auto error = produced < 1 ? state.abortEditing() : state.endEditing()) throw base::Fault(error);
        } catch (const std::exception& e) {
            state.abortEditing();
            failure = base::NSErrorWithException(e);
        }
        session.stop();
    }
    // The flag is cleared even when there was nothing to commit. The error is presented last,
    // after the session has stopped and the page has left its stroking state.
    if (auto state = openEditState()) state->setIsStroking(false);
    if (failure) EndStrokeCommand::presentError(kpx::NSCommandFailed(kEndStrokeFailed, failure));
}

}  // namespace

void EndStrokeCommand::performWithPointInputScaleAsync(cg::Point, float inputScale, bool async) {
    auto target = activeDrawingLayer();
    StrokeSession& session = StrokeSession::shared();
    if (!target || !target->state->editInProgress() || !session.isOn(target->layer, {StrokeSession::Phase::Open}))
        return;
    try {
        const bool extend = strokeAppData().strokeExtendsToFinalPoint();
        session.strokeCache.reset();
        session.builder().finishSamples(*target->layer, extend);
        session.close();
        const std::uint64_t stroke = session.serial();
        // Kept in the session for commitWaitingStroke, which has no scale of its own to pass.
        session.commitInputScale = inputScale;
        // Only the stroke's number crosses the refresh: the commit finds its page and layer afresh.
        if (async && extend)
            DelayedPerform::instance()->scheduleBlock([inputScale, stroke] { commitStrokeNumber(inputScale, stroke); });
        else
            commitStrokeNumber(inputScale, stroke);
    } catch (const std::exception& e) {
        // A failure before the commit leaves the edit open, so it is aborted and the session
        // stopped here.
        target->state->abortEditing();
        target->state->setIsStroking(false);
        session.stop();
        presentError(kpx::NSCommandFailed(kEndStrokeFailed, base::NSErrorWithException(e)));
    }
}

void EndStrokeCommand::performWithPointAndInputScale(cg::Point point, float inputScale) {
    performWithPointInputScaleAsync(point, inputScale, false);
}

void EndStrokeCommand::commitStroke(float inputScale) { commitStrokeNumber(inputScale, StrokeSession::shared().serial()); }

void EndStrokeCommand::commitWaitingStroke() {
    StrokeSession& session = StrokeSession::shared();
    // Only a stroke whose samples are finished but not yet committed qualifies; an open one is
    // left to go on. The scheduled block still runs later, but finds the session stopped and just
    // clears the flag.
    if (session.phase() != StrokeSession::Phase::Closing) return;
    commitStrokeNumber(session.commitInputScale, session.serial());
}
