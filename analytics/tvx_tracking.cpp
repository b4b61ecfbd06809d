/*
 * Turns tracking calls into the URL tails of analytics hits. Each track call copies its arguments
 * into a block on the processing queue; there the link and page calls set their variables and go
 * to TVXAnalyticsBuildAndSendRequest, which adds device data and identifiers, has TVXHitTail
 * assemble the text and hands it to the worker with its timestamp. The lifetime-value and
 * coordinate calls prepare their context data in one block, then go through
 * TVXAnalyticsTrackInternal, which queues a second.
 */
#include "analytics/tvx_tracking.h"

#include <cmath>

#include "analytics/tvx_analytics_worker.h"
#include "analytics/tvx_awaited_aid.h"
#include "analytics/tvx_identifiers.h"
#include "analytics/tvx_lifecycle_start.h"
#include "analytics/tvx_log.h"
#include "analytics/tvx_mobile_config.h"
#include "analytics/tvx_runtime.h"
#include "platform/foundation/strings.h"

namespace {

constexpr std::uint32_t kRandomPartLimit = 100000000;

void onProcessingQueue(std::function<void()> work) {
    TVXGetProcessingQueueAnalytics()->addOperationWithBlock(std::move(work));
}

void trackLink(const std::string& contextKey, const std::string& pev2, const std::string& name,
               const ns::Dictionary& data, std::optional<std::int64_t> timestamp) {
    ns::Dictionary context = data;
    context[contextKey] = name;
    TVXVariables variables;
    variables["pe"] = ns::Value("lnk_o");
    variables["pev2"] = ns::Value(pev2 + name);
    variables["pageName"] = ns::Value(TVXGetDefaultPageName());
    // Without a timestamp the hit gets the time at which its block runs, not the time of the call.
    TVXAnalyticsBuildAndSendRequest(context, variables, timestamp ? *timestamp : TVXGetTimeSince1970());
}

}  // namespace

void TVXAnalyticsTrackAction(const std::string& name, const ns::Dictionary& data, bool startLifecycle) {
    if (startLifecycle) TVXLifecycleStart();
    onProcessingQueue([name, data] { trackLink("a.action", "QXACTION:", name, data, std::nullopt); });
}

void TVXAnalyticsTrackInternal(const std::string& name, const ns::Dictionary& data, std::int64_t timestamp,
                               bool startLifecycle) {
    if (startLifecycle) TVXLifecycleStart();
    onProcessingQueue([name, data, timestamp] { trackLink("a.internalaction", "TVXINTERNAL:", name, data, timestamp); });
}

void TVXAnalyticsTrackState(const std::string& state, const ns::Dictionary& data) {
    TVXLifecycleStart();
    onProcessingQueue([state, data] {
        TVXVariables variables;
        variables["pageName"] = ns::Value(state.empty() ? TVXGetDefaultPageName() : state);
        TVXAnalyticsBuildAndSendRequest(data, variables, TVXGetTimeSince1970());
    });
}

void TVXAnalyticsTrackLifetimeValueIncrease(const TVXDecimal& amount, const ns::Dictionary& data) {
    if (amount.isNotANumber() || amount.isNegative()) {
        TVXLogWarningFormat("Unable to increment lifetime value(invalid amount specified '%@')", amount.stringValue());
        return;
    }
    onProcessingQueue([amount, data] {
        // Reading, adding and storing happen in one block on the serial queue, so two increases
        // made here cannot overwrite each other: 10 plus 5 plus 3 ends at 18.
        TVXDecimal total = TVXMobileConfigGetLifetimeValue() + amount;
        TVXMobileConfigSetLifetimeValue(total);
        ns::Dictionary context = data;
        context["a.ltv.amount"] = TVXMobileConfigGetLifetimeValue().stringValue();
        // This runs on the processing queue, so the lifecycle start does too, and the hit is built
        // in a later block.
        TVXAnalyticsTrackInternal("LifetimeValueIncrease", context, TVXGetTimeSince1970(), true);
    });
}

void TVXAnalyticsTrackCoordinateSpace(const std::string& name, float x, float y, const ns::Dictionary& data) {
    // Not-a-number lies in no range: refused with the out-of-range coordinates.
    if (!(x >= 0.0f && x <= 1.0f) || !(y >= 0.0f && y <= 1.0f)) {
        TVXLogWarningFormat("Analytics - Trackcoordinates failed, the coordinates (x:%.3f, y:%.3f) must be between 0.0f & 1.0f.",
                            static_cast<double>(x), static_cast<double>(y));
        return;
    }
    // Trimming serves this check alone; the name is sent as it was given.
    if (ns::trimmingWhitespaceAndNewlines(name).empty()) {
        TVXLogWarningFormat(
            "Analytics - Trackcoordinates failed, the name was empty or only contained whitespace and is required to map "
            "the coorindates to a coordinates space.");
        return;
    }
    onProcessingQueue([name, x, y, data] {
        ns::Dictionary context = data;
        context["a.map.name"] = name;
        // Negative zero passes the range check, and without fabs it would print as -0.00. A value
        // of 0.256 is sent as 0.26.
        context["a.map.x"] = ns::format("%.2f", std::fabs(static_cast<double>(x)));
        context["a.map.y"] = ns::format("%.2f", std::fabs(static_cast<double>(y)));
        TVXAnalyticsTrackInternal("Coordinates", context, TVXGetTimeSince1970(), true);
    });
}

std::string TVXHitTail(const TVXVariables& variables, bool aidAwaited) {
    std::string tail = "s";
    // The remainder lies in 0 to 99999999 and is not padded, so a random 400000007 gives s7.
    tail += std::to_string(TVXRandomUInt32() % kRandomPartLimit);
    tail += "?AQB=1&ndh=1";
    if (aidAwaited) tail += kTVXAwaitedAIDPair;
    tail += TVXSerializeToQueryString(variables);
    tail += "&AQE=1";
    return tail;
}

void TVXAnalyticsBuildAndSendRequest(const ns::Dictionary& contextData, const TVXVariables& variables,
                                     std::int64_t timestamp) {
    auto config = TVXMobileConfig::sharedInstance();
    ns::Dictionary context = contextData;
    // The device keys are set after the copy, so they replace a caller's entries of the same
    // names.
    context["a.Resolution"] = TVXGetResolution();
    context["a.DeviceName"] = TVXGetPlatform();
    context["a.OSVersion"] = TVXGetOperatingSystem();
    context["a.CarrierName"] = TVXGetCarrier();
    context["a.AppID"] = TVXGetApplicationID();
    if (config->privacyStatus() == kTVXPrivacyStatusUnknown) context["a.privacy.mode"] = "unknown";

    TVXVariables hitVariables = variables;
    // Before the user opted in the id may not be known yet: the sender puts it in once it is.
    const auto aid = TVXGetAID();
    if (aid) hitVariables["aid"] = ns::Value(*aid);
    if (auto visitor = config->userIdentifier()) hitVariables["vid"] = ns::Value(*visitor);
    // The hit carries its time only with offline tracking on; the worker gets the timestamp either
    // way.
    if (config->offlineTrackingEnabled()) hitVariables["ts"] = ns::Value(std::to_string(timestamp));
    hitVariables["t"] = ns::Value(TVXGetTimestampString());
    hitVariables["ce"] = ns::Value(config->characterSet());

    // "&&name" keys are hit variables the caller sets through its context data ("&&events").
    for (auto it = context.begin(); it != context.end();) {
        // A bare && has no name after it and stays in the context data. A key such as &&events
        // becomes the variable events, replacing one set above, and is erased so that it does not
        // also go into the context tree.
        if (it->first.size() > 2 && it->first.starts_with("&&")) {
            hitVariables[it->first.substr(2)] = it->second;
            it = context.erase(it);
        } else {
            ++it;
        }
    }
    // This is set after the loop, so the tree holds no promoted key and a caller's &&c cannot
    // replace it.
    hitVariables["c"] = TVXTranslateContextData(context);

    // A caller's own "&&aid" wins over the id, as it does over a known one.
    std::string tail = TVXHitTail(hitVariables, !hitVariables.count("aid"));
    // The log gets the output of TVXRedactIdentifiers, while the worker gets the tail itself.
    TVXLogDebugFormat("Analytics - Attempting to send request (%@)", TVXRedactIdentifiers(tail));
    TVXAnalyticsWorker::sharedInstance()->queueTimestamp(tail, timestamp);
}
