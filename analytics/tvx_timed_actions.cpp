/*
 * Measures named activities by storing their start times and sending one tracked action when they
 * end. One queue owns the store: the first call queues its opening, later work is queued behind
 * it, and calls that need an answer wait for their block. A start replaces a stored action of the
 * same name, an update adds context values, and an end reads the action back, computes two
 * durations, sends them unless the caller's logic refuses, and deletes the action.
 */
#include "analytics/tvx_timed_actions.h"

#include <memory>
#include <mutex>
#include <optional>

#include "analytics/tvx_log.h"
#include "analytics/tvx_query_string.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_timed_action_store.h"
#include "analytics/tvx_tracking.h"
#include "platform/foundation/format.h"

namespace {

struct TimedActionsState {
    std::mutex mutex;
    bool scheduled = false;
    // Reached only on the timed-action queue.
    std::unique_ptr<TVXTimedActionStore> store;
};

TimedActionsState& timedActionsState() {
    static TimedActionsState state;
    return state;
}

// The first caller queues the opening; every block queued after it finds the store ready (or absent).
void openStoreOnce() {
    auto& state = timedActionsState();
    std::lock_guard lock(state.mutex);
    if (state.scheduled) return;
    // The flag is set and the opening queued under one lock, so a caller that finds the flag set
    // can only queue behind the opening.
    state.scheduled = true;
    TVXGetProcessingQueueTimedActions()->addOperationWithBlock([] {
        timedActionsState().store =
            std::make_unique<TVXTimedActionStore>(TVXGetCacheDirectory() + "/TVXMobileTimedEventsCache.sqlite");
    });
}

void onTimedActionQueue(std::function<void(TVXTimedActionStore&)> work) {
    openStoreOnce();
    TVXGetProcessingQueueTimedActions()->addOperationWithBlock([work = std::move(work)] {
        if (auto& store = timedActionsState().store) work(*store);
    });
}

// Runs on the queue and waits for it.
template <typename Result>
Result onTimedActionQueueAndWait(Result absent, const std::function<Result(TVXTimedActionStore&)>& work) {
    openStoreOnce();
    Result result = absent;
    // The block may capture locals by reference because this function does not return until it has
    // run. With no store, result keeps the value of absent.
    auto operation = ns::BlockOperation::make([&] {
        if (auto& store = timedActionsState().store) result = work(*store);
    });
    TVXGetProcessingQueueTimedActions()->addOperation(operation);
    operation->waitUntilFinished();
    return result;
}

std::optional<TVXAnalyticsTimedAction> getAction(const std::string& name) {
    return onTimedActionQueueAndWait<std::optional<TVXAnalyticsTimedAction>>(
        std::nullopt, [&](TVXTimedActionStore& store) { return store.readAction(name); });
}

void deleteAction(int databaseID) {
    if (databaseID < 0) {
        TVXLogWarningFormat("Analytics - Unable to delete timedAction (ID=%d) because it does not exist", databaseID);
        return;
    }
    onTimedActionQueue([databaseID](TVXTimedActionStore& store) {
        // Context rows go first because they refer to the action's row. A failure is logged and
        // the second deletion is tried all the same.
        if (!store.deleteContext(databaseID))
            TVXLogWarningFormat("Analytics - Unable to delete context data for timedAction (ID=%d)", databaseID);
        if (!store.deleteAction(databaseID))
            TVXLogWarningFormat("Analytics - Unable to delete timedAction (ID=%d)", databaseID);
    });
}

void saveContextDataForAction(const std::string& name, const ns::Dictionary& data) {
    if (data.empty()) {
        TVXLogWarningFormat("Analytics - Cannot update timed action with blank context data, skipping.");
        return;
    }
    onTimedActionQueue([name, data](TVXTimedActionStore& store) {
        // The id is looked up on the queue, so an update sees an insertion queued just before it.
        // With no such action the values are dropped without a warning.
        auto id = store.actionID(name);
        if (!id) return;
        for (const auto& [key, value] : data) {
            std::string text = TVXValueText(value);
            if (store.contextKeyExists(*id, key)) {
                if (!store.updateContextValue(*id, key, text))
                    TVXLogWarningFormat("Analytics - Unable to update context data for timedAction (%@)", name);
            } else if (!store.insertContextValue(*id, key, text)) {
                TVXLogWarningFormat("Analytics - Unable to insert context data for timedAction (%@)", name);
            }
        }
    });
}

}  // namespace

void TVXAnalyticsTrackTimedActionStart(const std::string& name, const ns::Dictionary& data) {
    if (name.empty()) {
        TVXLogWarningFormat("Analytics - Cannot start timed action with a nil or empty action");
        return;
    }
    // The time is taken before any waiting, so a busy queue does not move the start.
    std::int64_t now = TVXGetTimeSince1970();
    // The look-up waits for the queue, so this call must not come from it either. The old row's
    // deletion is queued ahead of the insertion, because look-ups by name take the first row and
    // could otherwise meet the old one.
    if (auto running = getAction(name)) deleteAction(running->databaseID);
    onTimedActionQueue([name, now](TVXTimedActionStore& store) {
        if (!store.insertAction(name, now)) TVXLogWarningFormat("Analytics - Unable to insert timedAction(%@)", name);
    });
    if (!data.empty()) saveContextDataForAction(name, data);
}

void TVXAnalyticsTrackTimedActionUpdate(const std::string& name, const ns::Dictionary& data) {
    if (name.empty()) {
        TVXLogWarningFormat("Analytics - Cannot update a timed action with a nil or empty action");
        return;
    }
    saveContextDataForAction(name, data);
}

void TVXAnalyticsTrackTimedActionEnd(const std::string& name, const TVXTimedActionLogic& logic) {
    if (name.empty()) {
        TVXLogWarningFormat("Analytics - Cannot end timed action with a nil or empty action");
        return;
    }
    std::int64_t now = TVXGetTimeSince1970();
    auto action = getAction(name);
    if (!action) {
        TVXLogWarningFormat("Analytics - Attempted to end timed action that had not yet begun(%@) ignoring.", name);
        return;
    }
    // With a start of 1000, one pause of 30 and an end at 1100, the adjusted start is 1030, so
    // total is 100 and inApp is 70.
    double inApp = static_cast<double>(now) - action->adjustedStartTime;
    double total = static_cast<double>(now) - action->startTime;
    ns::Dictionary data = action->contextData;
    // The logic runs on the caller's thread and edits the copy in data. The two times are written
    // after it, so they replace values it put under those keys.
    if (!logic || logic(inApp, total, data)) {
        data["a.action.time.total"] = ns::format("%.0f", total);
        data["a.action.time.inapp"] = ns::format("%.0f", inApp);
        TVXAnalyticsTrackAction(name, data, true);
    } else {
        TVXLogDebugFormat("Analytics - Not finishing timed action due to block cancellation(%@)", name);
    }
    // A cancelled action is deleted too, so ending that name again needs a new start.
    deleteAction(action->databaseID);
}

bool TVXAnalyticsTrackTimedActionExists(const std::string& name) {
    return onTimedActionQueueAndWait<bool>(false, [&](TVXTimedActionStore& store) { return store.actionExists(name); });
}

void TVXAnalyticsTrackTimedActionUpdateAdjustedStartTime(int seconds) {
    onTimedActionQueue([seconds](TVXTimedActionStore& store) {
        if (!store.shiftAdjustedStarts(static_cast<std::int64_t>(seconds)))
            TVXLogWarningFormat("Analytics - Unable to update adjusted start time for actions");
    });
}

void TVXCloseTimedActionsForTesting() {
    auto& state = timedActionsState();
    // The lock is held until the flag is cleared, so a concurrent openStoreOnce waits and then
    // queues a new opening. The queued blocks do not take this mutex, so waiting for them under it
    // can finish.
    std::lock_guard lock(state.mutex);
    auto queue = TVXGetProcessingQueueTimedActions();
    queue->addOperationWithBlock([] { timedActionsState().store.reset(); });
    queue->waitUntilAllOperationsAreFinished();
    state.scheduled = false;
}
