/*
 * Translates between the facade's integer privacy values and the SDK's status constants, and
 * forwards lifecycle and action tracking to TVXMobile. The service keeps no state of its own: the
 * privacy status is read from the SDK on each call.
 */
#include "app/Classes/control/services/tvx_analytic_service.h"

#include "analytics/tvx_log.h"
#include "analytics/tvx_mobile.h"
#include "analytics/tvx_mobile_config.h"

namespace {

// What every action name starts with; empty, so the name is the id.
constexpr const char* kActionPrefix = "";

}  // namespace

void TVXAnalyticService::startDataCollection() { TVXMobile::collectLifecycleData(); }

std::int32_t TVXAnalyticService::privacyStatus() {
    switch (TVXMobile::privacyStatus()) {
        case kTVXPrivacyStatusOptIn: return kAnalyticPrivacyOptedIn;
        case kTVXPrivacyStatusOptOut: return kAnalyticPrivacyOptedOut;
        // Whatever is neither opted in nor opted out reads as unknown, which callers see as 0.
        default: return kAnalyticPrivacyUnknown;
    }
}

void TVXAnalyticService::updatePrivacyStatus(std::int32_t status) {
    switch (status) {
        case kAnalyticPrivacyUnknown: TVXMobile::setPrivacyStatus(kTVXPrivacyStatusUnknown); break;
        case kAnalyticPrivacyOptedIn: TVXMobile::setPrivacyStatus(kTVXPrivacyStatusOptIn); break;
        case kAnalyticPrivacyOptedOut: TVXMobile::setPrivacyStatus(kTVXPrivacyStatusOptOut); break;
        default: break;
    }
}

void TVXAnalyticService::trackActionWithIdContextData(const std::string& actionId, const ns::Dictionary& contextData) {
    // Checked before the prefix is added, so an empty id is logged and dropped instead of reaching
    // the SDK.
    if (actionId.empty()) {
        TVXLogDebugFormat("Analytics - Ignoring an action without an id");
        return;
    }
    TVXMobile::trackAction(kActionPrefix + actionId, contextData);
}
