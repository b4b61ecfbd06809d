/*
 * Passes the screens' choices on to the organizer model and to the current file system, looking
 * both up afresh on each call, so no model is kept here. The only state is the observer that
 * turnSynchronizationOn tells of each request.
 */
#include "framework/Classes/control/kpx_sync_command.h"

#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "platform/foundation/user_defaults.h"

namespace {

// The static is built on first use, so it exists whichever caller comes first, and it starts
// empty.
std::function<void(bool)>& requestObserver() {
    static std::function<void(bool)> observer;
    return observer;
}

}  // namespace

void KPXSyncCommand::disableFirstSaveWorkflow() {
    auto model = KPXModel::instance();
    if (!model) return;
    if (const auto& organizer = model->organizerData()) organizer->setFirstSaveWorkflowEnabled(false);
}

bool KPXSyncCommand::turnSynchronizationOn(bool on) {
    if (const auto& observer = requestObserver()) observer(on);
    return true;
}

namespace {
void setBandwidthLimits(std::uint32_t limit) {
    auto files = KPXModel::currentFileSystem();
    if (!files) return;
    files->setDownloadBandwidthLimit(limit);
    files->setUploadBandwidthLimit(limit);
}
}  // namespace

void KPXSyncCommand::wifiSynchronizationOnly(bool wifiOnly) {
    if (auto files = KPXModel::currentFileSystem()) files->setIsWifiOnly(wifiOnly);
}

void KPXSyncCommand::beginPerformanceCritical() {
    auto limit = ns::UserDefaults::standard()->integerForKey("prefSyncBandwidthLimit");
    // Zero and negative values become 100, because a limit of 0 is what endPerformanceCritical
    // sends to lift the limits.
    setBandwidthLimits(limit > 0 ? static_cast<std::uint32_t>(limit) : 100);
}

void KPXSyncCommand::endPerformanceCritical() { setBandwidthLimits(0); }

void KPXSyncCommand::setSynchronizationRequestObserverForTesting(std::function<void(bool on)> observer) {
    requestObserver() = std::move(observer);
}
