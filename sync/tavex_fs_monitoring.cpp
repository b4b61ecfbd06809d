// The cloud file system's change monitoring: a long-poll subscription on the connection made for it.

#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"

namespace tse {

bool TavexFS::StartMonitoring(const std::string&, synckit::SibTermErr* error) {
    if (!IsConnected()) {
        error->set(synckit::kSibErrLocal, "FS not connected, can't start monitoring");
        return false;
    }
    TAVEX_CHECK(m_poll->m_sRegistrationId.empty(), "monitoring started twice");
    // A failed subscription shows in the population error that the waiting connections report.
    synckit::SibTermErr registerError;
    m_poll->Register(&registerError);
    return true;
}

bool TavexFS::GetChangedItems(std::vector<synckit::CFsItemChange>* changes, synckit::SibTermErr* error) {
    if (!IsConnected()) {
        error->set(kTavexErrNotCached, "Longpoll not connected");
        return false;
    }
    if (!m_poll->PollOnce(error)) return false;
    *changes = m_poll->TakeChanges();
    return true;
}

bool TavexFS::StopMonitoring(synckit::SibTermErr* error) {
    // A job being stopped still ends its subscription.
    if (progress_ && progress_->cbShouldStop(nullptr, nullptr)) error->code = synckit::kSibErrStopped;
    const bool ok = m_poll->UnRegister(error);
    socket_.Abort();
    return ok;
}

}  // namespace tse
