/*
 * Forwards analytics calls to the installed implementation. The slot is read anew on each call, so
 * an implementation can be exchanged or removed between calls; without one, actions are dropped
 * and the status reads as opted out.
 */
#include "app/Classes/control/services/analytic_service.h"

#include <utility>

namespace {

// A function-local static is built on first use, so the slot is ready even for code that runs
// during static initialization.
std::shared_ptr<IAnalyticService>& slot() {
    static std::shared_ptr<IAnalyticService> implementation;
    return implementation;
}

}  // namespace

void AnalyticService::startDataCollection() {
    if (auto service = slot()) service->startDataCollection();
}

std::int32_t AnalyticService::privacyStatus() {
    auto service = slot();
    return service ? service->privacyStatus() : kAnalyticPrivacyOptedOut;
}

void AnalyticService::updatePrivacyStatus(std::int32_t status) {
    // Relies on the statuses being consecutive, 0 to 2: -1 and 3 are dropped before they reach the
    // implementation.
    if (status < kAnalyticPrivacyUnknown || status > kAnalyticPrivacyOptedOut) return;
    if (auto service = slot()) service->updatePrivacyStatus(status);
}

void AnalyticService::trackActionWithId(const std::string& actionId) { trackActionWithIdContextData(actionId, {}); }

void AnalyticService::trackActionWithIdContextData(const std::string& actionId, const ns::Dictionary& contextData) {
    if (auto service = slot()) service->trackActionWithIdContextData(actionId, contextData);
}

void AnalyticService::trackThemesCreated(unsigned count, bool newTheme) {
    // With count 4, a new theme sends NewColorTheme and then ColorThemesCount carrying 4;
    // otherwise just the second is sent.
    if (newTheme) trackActionWithId(kAnalyticTrackNewColorTheme);
    trackActionWithIdContextData(kAnalyticTrackColorThemesCount,
                                 {{kAnalyticContextThemesCount, ns::Value(static_cast<long long>(count))}});
}

std::shared_ptr<IAnalyticService> AnalyticService::implementation() { return slot(); }

void AnalyticService::setImplementation(std::shared_ptr<IAnalyticService> implementation) {
    slot() = std::move(implementation);
}
