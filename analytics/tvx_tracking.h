#pragma once
// The tracking calls: each checks its input on the caller's thread, then builds its hit on the serial
// analytics processing queue, so a call returns at once and hits are built in the order they were asked for.
// Bad input is logged (a warning) and the call dropped; nothing is reported to the caller.

#include <cstdint>
#include <string>

#include "analytics/tvx_decimal.h"
#include "analytics/tvx_query_string.h"
#include "platform/foundation/value.h"

// A link hit for a user action ("a.action" = name). With startLifecycle the lifecycle start runs first, on
// the caller's thread.
void TVXAnalyticsTrackAction(const std::string& name, const ns::Dictionary& data, bool startLifecycle);
// A page-view hit; an empty state sends the default page name. Runs the lifecycle start first.
void TVXAnalyticsTrackState(const std::string& state, const ns::Dictionary& data);
// A link hit for an event the SDK makes itself ("a.internalaction" = name), stamped with `timestamp`.
void TVXAnalyticsTrackInternal(const std::string& name, const ns::Dictionary& data, std::int64_t timestamp,
                               bool startLifecycle);
// Adds a non-negative amount to the lifetime value, then sends the new total ("a.ltv.amount").
void TVXAnalyticsTrackLifetimeValueIncrease(const TVXDecimal& amount, const ns::Dictionary& data);
// Sends a point of a named coordinate space; x and y lie in 0 to 1, both ends included.
void TVXAnalyticsTrackCoordinateSpace(const std::string& name, float x, float y, const ns::Dictionary& data);

// Builds one hit (device data, the standard variables, the context-data tree) and hands its URL tail to the
// hit queue. Runs on the processing queue.
void TVXAnalyticsBuildAndSendRequest(const ns::Dictionary& contextData, const TVXVariables& variables,
                                     std::int64_t timestamp);
// The URL tail of a hit with these variables: "s<random>?AQB=1&ndh=1<pairs>&AQE=1"; when its analytics id is
// awaited, the marker of tvx_awaited_aid.h stands first among the pairs.
std::string TVXHitTail(const TVXVariables& variables, bool aidAwaited = false);
