/*
 * Declares the calls an application makes, in five groups: settings and lifecycle, tracking,
 * media, targeting and audience. Media and targeting work in two steps: a create method returns a
 * record, and mediaOpen or targetLoadRequest then takes it. Later media calls refer to the item by
 * the name it was opened with. Optional results can be empty and must be tested before use.
 */
#pragma once
// The SDK's public face: one class of class methods. Each checks that the configuration allows its feature
// (analytics, targeting, audience; media calls are never refused), logging the refusal and answering
// nothing, no or 0 when it does not, and forwards to the function that does the work. Nothing is kept here.

#include <cstdint>
#include <optional>
#include <string>

#include "analytics/tvx_cohortix.h"
#include "analytics/tvx_decimal.h"
#include "analytics/tvx_media.h"
#include "analytics/tvx_target.h"
#include "analytics/tvx_timed_actions.h"
#include "platform/foundation/value.h"
#include "platform/location/location.h"

class TVXMobile {
public:
    // No object can be made, since there is no state for one to hold.
    TVXMobile() = delete;

    static std::string version();
    static unsigned privacyStatus();
    // Takes effect at once and is stored for later runs. Values other than 1, 2 and 3 are ignored
    // with a warning, which leaves the earlier status in force.
    static void setPrivacyStatus(unsigned status);
    static TVXDecimal lifetimeValue();
    static std::optional<std::string> userIdentifier();
    // Passing nothing clears the identifier in memory as well as in user defaults.
    static void setUserIdentifier(const std::optional<std::string>& identifier);
    static bool debugLogging();
    // Does not carry over to the next run, because loading the configuration turns logging off.
    static void setDebugLogging(bool on);
    static void collectLifecycleData();
    static void keepLifecycleSessionAlive();

    static void trackState(const std::string& state, const ns::Dictionary& data);
    static void trackAction(const std::string& action, const ns::Dictionary& data);
    // Never starts the lifecycle.
    static void trackActionFromBackground(const std::string& action, const ns::Dictionary& data);
    static void trackLocation(const std::optional<cl::Location>& location, const ns::Dictionary& data);
    static void trackLifetimeValueIncrease(const TVXDecimal& amount, const ns::Dictionary& data);
    static void trackCoordinateSpace(const std::string& name, float x, float y, const ns::Dictionary& data);
    static void trackTimedActionStart(const std::string& action, const ns::Dictionary& data);
    static void trackTimedActionUpdate(const std::string& action, const ns::Dictionary& data);
    static void trackTimedActionEnd(const std::string& action, const TVXTimedActionLogic& logic);
    static bool trackingTimedActionExists(const std::string& action);
    // Empty when analytics is not set up.
    static std::optional<std::string> trackingIdentifier();
    static void trackingClearQueue();
    static unsigned trackingGetQueueSize();

    // Covers the common fields only; the others, such as channel, milestones or trackSeconds, are
    // set on the returned record before it goes to mediaOpen.
    static TVXMediaSettings mediaCreateSettings(const std::string& name, double length, const std::string& playerName,
                                                const std::string& playerID);
    // Marks the record as an advertisement, for which parentName is required.
    static TVXMediaSettings mediaAdCreateSettings(const std::string& name, double length, const std::string& playerName,
                                                  const std::string& parentName, const std::string& parentPod,
                                                  double parentPodPosition, const std::string& CPM);
    static void mediaOpen(const TVXMediaSettings& settings, TVXMediaItem::Callback callback);
    static void mediaClose(const std::string& name);
    // The offset is in seconds, the same unit as the length given at opening.
    static void mediaPlay(const std::string& name, double offset);
    static void mediaComplete(const std::string& name, double offset);
    static void mediaStop(const std::string& name, double offset);
    static void mediaClick(const std::string& name, double offset);
    static void mediaTrack(const std::string& name, const ns::Dictionary& data);

    static void targetLoadRequest(const TVXTargetLocationRequest& request, TVXTargetCallback callback);
    static std::optional<TVXTargetLocationRequest> targetCreateRequest(const std::optional<std::string>& name,
                                                                       const std::optional<std::string>& defaultContent,
                                                                       const std::optional<ns::Dictionary>& parameters);
    static std::optional<TVXTargetLocationRequest> targetCreateOrderConfirmRequest(
        const std::optional<std::string>& name, const std::optional<std::string>& orderId,
        const std::optional<std::string>& orderTotal, const std::optional<std::string>& productPurchasedId,
        const std::optional<ns::Dictionary>& parameters);
    static void targetClearCookies();

    static std::optional<ns::Dictionary> audienceVisitorProfile();
    // Both ids are passed in one call, while each has its own reader below.
    static void audienceSetDpid(const std::optional<std::string>& dpid, const std::optional<std::string>& dpuuid);
    static std::optional<std::string> audienceDpid();
    static std::optional<std::string> audienceDpuuid();
    static void audienceSignal(const ns::Dictionary& data, TVXCohortixCallback callback);
};
