/*
 * Passes the application's calls on to the configuration, analytics, media, targeting and audience
 * code. Tracking, targeting and audience calls first go through one of three gates, which ask the
 * configuration whether the feature is set up; a closed gate logs a warning and the call ends
 * there. Configuration, lifecycle and media calls pass straight through. The gates ask again on
 * every call, but the configuration works out each answer once and keeps it.
 */
#include "analytics/tvx_mobile.h"

#include "analytics/tvx_analytics_worker.h"
#include "analytics/tvx_identifiers.h"
#include "analytics/tvx_lifecycle.h"
#include "analytics/tvx_location.h"
#include "analytics/tvx_log.h"
#include "analytics/tvx_mobile_config.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_tracking.h"

namespace {

// Open when the configuration file gives a non-empty "rsids" text in its analytics section. The
// warning is logged here, so callers need no message of their own.
bool analyticsAllowed() {
    if (TVXMobileUsingAnalytics()) return true;
    TVXLogWarningFormat("Analytics - Your config file is not set up to use Analytics");
    return false;
}

// Open when the file's target section holds a client code that is not empty.
bool targetAllowed() {
    if (TVXMobileUsingTarget()) return true;
    TVXLogWarningFormat("Target - Your config file is not set up to use Target");
    return false;
}

// Open when the file's cohortix section names a server.
bool audienceAllowed() {
    if (TVXMobileUsingCohortix()) return true;
    TVXLogWarningFormat("Cohortix - Your config file is not set up to use Cohortix");
    return false;
}

}  // namespace

std::string TVXMobile::version() { return kTVXMobileVersion; }
// The status in force, which can differ from the file's default: a stored choice comes first, and
// Unknown becomes OptOut when offline tracking is off.
unsigned TVXMobile::privacyStatus() { return TVXMobileConfigGetPrivacyStatus(); }
void TVXMobile::setPrivacyStatus(unsigned status) { TVXMobileConfigSetPrivacyStatus(status); }
TVXDecimal TVXMobile::lifetimeValue() { return TVXMobileConfigGetLifetimeValue(); }
std::optional<std::string> TVXMobile::userIdentifier() { return TVXMobileConfigGetUserIdentifier(); }
void TVXMobile::setUserIdentifier(const std::optional<std::string>& identifier) {
    TVXMobileConfigSetUserIdentifier(identifier);
}
bool TVXMobile::debugLogging() { return TVXMobileConfigGetDebugLogging(); }
void TVXMobile::setDebugLogging(bool on) { TVXMobileConfigSetDebugLogging(on); }
void TVXMobile::collectLifecycleData() { TVXNotificationHandlerBeginLifecycle(); }
// Only raises the flag; this class has no method to lower it, and it is false again after the
// configuration is next loaded.
void TVXMobile::keepLifecycleSessionAlive() { TVXMobileConfigSetLifecycleKeepAlive(true); }

void TVXMobile::trackState(const std::string& state, const ns::Dictionary& data) {
    if (analyticsAllowed()) TVXAnalyticsTrackState(state, data);
}

// The last argument is the only difference from trackActionFromBackground: true here, false there,
// where the lifecycle must not be started.
void TVXMobile::trackAction(const std::string& action, const ns::Dictionary& data) {
    if (analyticsAllowed()) TVXAnalyticsTrackAction(action, data, true);
}

void TVXMobile::trackActionFromBackground(const std::string& action, const ns::Dictionary& data) {
    if (analyticsAllowed()) TVXAnalyticsTrackAction(action, data, false);
}

// An absent location is passed on as it is; the gate looks only at the configuration.
void TVXMobile::trackLocation(const std::optional<cl::Location>& location, const ns::Dictionary& data) {
    if (analyticsAllowed()) TVXAnalyticsTrackLocation(location, data);
}

void TVXMobile::trackLifetimeValueIncrease(const TVXDecimal& amount, const ns::Dictionary& data) {
    if (analyticsAllowed()) TVXAnalyticsTrackLifetimeValueIncrease(amount, data);
}

void TVXMobile::trackCoordinateSpace(const std::string& name, float x, float y, const ns::Dictionary& data) {
    if (analyticsAllowed()) TVXAnalyticsTrackCoordinateSpace(name, x, y, data);
}

void TVXMobile::trackTimedActionStart(const std::string& action, const ns::Dictionary& data) {
    if (analyticsAllowed()) TVXAnalyticsTrackTimedActionStart(action, data);
}

void TVXMobile::trackTimedActionUpdate(const std::string& action, const ns::Dictionary& data) {
    if (analyticsAllowed()) TVXAnalyticsTrackTimedActionUpdate(action, data);
}

// With the gate closed, logic is dropped unused, so callers must not rely on its side effects.
void TVXMobile::trackTimedActionEnd(const std::string& action, const TVXTimedActionLogic& logic) {
    if (analyticsAllowed()) TVXAnalyticsTrackTimedActionEnd(action, logic);
}

// The gate is tested first, so without analytics the answer is false and the timed actions are not
// consulted.
bool TVXMobile::trackingTimedActionExists(const std::string& action) {
    return analyticsAllowed() && TVXAnalyticsTrackTimedActionExists(action);
}

std::optional<std::string> TVXMobile::trackingIdentifier() {
    if (!analyticsAllowed()) return std::nullopt;
    return TVXGetAID();
}

void TVXMobile::trackingClearQueue() {
    if (analyticsAllowed()) TVXAnalyticsWorker::sharedInstance()->clearAllHits();
}

// 0 stands for an empty queue as well as for analytics that is not set up; only the logged warning
// tells the two apart.
unsigned TVXMobile::trackingGetQueueSize() {
    return analyticsAllowed() ? TVXAnalyticsWorker::sharedInstance()->queueSize() : 0;
}

TVXMediaSettings TVXMobile::mediaCreateSettings(const std::string& name, double length, const std::string& playerName,
                                                const std::string& playerID) {
    return TVXMediaSettingsWith(name, length, playerName, playerID);
}

TVXMediaSettings TVXMobile::mediaAdCreateSettings(const std::string& name, double length, const std::string& playerName,
                                                  const std::string& parentName, const std::string& parentPod,
                                                  double parentPodPosition, const std::string& CPM) {
    return TVXMediaAdSettingsWith(name, length, playerName, parentName, parentPod, parentPodPosition, CPM);
}

// The callback arrives by value and is moved on, which saves a second copy.
void TVXMobile::mediaOpen(const TVXMediaSettings& settings, TVXMediaItem::Callback callback) {
    TVXMedia::sharedInstance()->openMediaWith(settings, std::move(callback));
}
// Here and in the calls below, name must be the one given in the settings at opening, because it
// is the item's key.
void TVXMobile::mediaClose(const std::string& name) { TVXMedia::sharedInstance()->close(name); }
void TVXMobile::mediaPlay(const std::string& name, double offset) { TVXMedia::sharedInstance()->play(name, offset); }
void TVXMobile::mediaComplete(const std::string& name, double offset) {
    TVXMedia::sharedInstance()->complete(name, offset);
}
void TVXMobile::mediaStop(const std::string& name, double offset) { TVXMedia::sharedInstance()->stop(name, offset); }
void TVXMobile::mediaClick(const std::string& name, double offset) { TVXMedia::sharedInstance()->click(name, offset); }
void TVXMobile::mediaTrack(const std::string& name, const ns::Dictionary& data) {
    TVXMedia::sharedInstance()->track(name, data);
}

// When targeting is not set up, the callback is dropped without being called, so a caller must not
// wait for it.
void TVXMobile::targetLoadRequest(const TVXTargetLocationRequest& request, TVXTargetCallback callback) {
    if (targetAllowed()) TVXTargetLoadRequest(request, std::move(callback));
}

// The result must be tested before use: it is empty when targeting is not set up, while
// targetLoadRequest takes a request and not an optional.
std::optional<TVXTargetLocationRequest> TVXMobile::targetCreateRequest(const std::optional<std::string>& name,
                                                                       const std::optional<std::string>& defaultContent,
                                                                       const std::optional<ns::Dictionary>& parameters) {
    if (!targetAllowed()) return std::nullopt;
    return TVXTargetCreateRequestWithDefaultContentAndParameters(name, defaultContent, parameters);
}

std::optional<TVXTargetLocationRequest> TVXMobile::targetCreateOrderConfirmRequest(
    const std::optional<std::string>& name, const std::optional<std::string>& orderId,
    const std::optional<std::string>& orderTotal, const std::optional<std::string>& productPurchasedId,
    const std::optional<ns::Dictionary>& parameters) {
    if (!targetAllowed()) return std::nullopt;
    return TVXTargetCreateRequestWithOrderConfirm(name, orderId, orderTotal, productPurchasedId, parameters);
}

void TVXMobile::targetClearCookies() {
    if (targetAllowed()) TVXTargetClearCookies();
}

std::optional<ns::Dictionary> TVXMobile::audienceVisitorProfile() {
    if (!audienceAllowed()) return std::nullopt;
    return TVXCohortixGetVisitorProfile();
}

// With the gate closed both ids are discarded, not kept for later.
void TVXMobile::audienceSetDpid(const std::optional<std::string>& dpid, const std::optional<std::string>& dpuuid) {
    if (audienceAllowed()) TVXCohortixSetDpidAndDpuuid(dpid, dpuuid);
}

std::optional<std::string> TVXMobile::audienceDpid() {
    if (!audienceAllowed()) return std::nullopt;
    return TVXCohortixGetDpid();
}

std::optional<std::string> TVXMobile::audienceDpuuid() {
    if (!audienceAllowed()) return std::nullopt;
    return TVXCohortixGetDpuuid();
}

// A closed gate drops the signal and its callback together, and the callback is not called.
void TVXMobile::audienceSignal(const ns::Dictionary& data, TVXCohortixCallback callback) {
    if (audienceAllowed()) TVXCohortixSubmitSignal(data, std::move(callback));
}
