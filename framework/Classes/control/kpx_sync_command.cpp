#include "framework/Classes/control/kpx_sync_command.h"

#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"

namespace {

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

void KPXSyncCommand::setSynchronizationRequestObserverForTesting(std::function<void(bool on)> observer) {
    requestObserver() = std::move(observer);
}
