#include "sync/cs_long_poll.h"

#include "sync/tavex_file_list.h"

namespace tse {

CsLongPoll::CsLongPoll(TavexFS* owner) : m_pFS(owner) {
    TAVEX_CHECK(owner != nullptr, "change listener without a file system");
    m_changes.reserve(10);
}

CsLongPoll::~CsLongPoll() {
    std::lock_guard lock(m_lock);
    m_changes.clear();
}

void CsLongPoll::cbOnPollChange(const std::vector<synckit::CFsItemChange>& changes) {
    for (const auto& change : changes) {
        cbFileMonChange(change.path);
        std::lock_guard lock(m_lock);
        m_bHasChanges = true;
        m_changes.push_back(change);
    }
}

std::vector<synckit::CFsItemChange> CsLongPoll::TakeChanges() {
    std::lock_guard lock(m_lock);
    std::vector<synckit::CFsItemChange> taken = std::move(m_changes);
    m_changes.clear();
    m_bHasChanges = false;
    return taken;
}

bool CsLongPoll::HasChanges() const {
    std::lock_guard lock(m_lock);
    return m_bHasChanges;
}

}  // namespace tse
