#pragma once
// Timed actions: a named activity whose start (and context data) is stored across launches; its end sends
// one tracked action with the total seconds and the seconds spent in the application
// ("a.action.time.total", "a.action.time.inapp"). Every database step runs on the timed-action queue; start,
// update and the adjusted-start shift only queue their work, while end and exists wait for the queue, so
// they must not be called from it.

#include <functional>
#include <string>

#include "platform/foundation/value.h"

// Given (in-application seconds, total seconds, the context data to send, which it may change); false
// cancels the hit.
using TVXTimedActionLogic = std::function<bool(double inAppSeconds, double totalSeconds, ns::Dictionary& data)>;

// Starting a running action restarts it and drops its context data. Values that are not texts are stored as
// their text.
void TVXAnalyticsTrackTimedActionStart(const std::string& name, const ns::Dictionary& data);
// Adds or replaces context values of a running action.
void TVXAnalyticsTrackTimedActionUpdate(const std::string& name, const ns::Dictionary& data);
void TVXAnalyticsTrackTimedActionEnd(const std::string& name, const TVXTimedActionLogic& logic);
bool TVXAnalyticsTrackTimedActionExists(const std::string& name);
// Moves every stored action's adjusted start forward by a pause of this many seconds.
void TVXAnalyticsTrackTimedActionUpdateAdjustedStartTime(int seconds);

// Waits for the queued work, then closes the store, so that the next use opens the file under the data
// root of that moment.
void TVXCloseTimedActionsForTesting();
