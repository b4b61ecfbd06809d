// The id cache's memory of this client's own transactions and of the storage quota.

#include "platform/foundation/format.h"
#include "platform/synckit/kit_log.h"
#include "sync/tavex_file_list.h"

namespace tse {

// A null clock brings back the system clock. Entries keep the time read from the earlier clock, so
// switch before adding any.
void TavexFileList::SetClockForTesting(std::shared_ptr<ns::Clock> clock) {
    std::lock_guard lock(transactionLock_);
    clock_ = clock ? std::move(clock) : ns::SystemClock::shared();
}

// Each addition also sweeps out expired ids, so the map is trimmed without a timer.
bool TavexFileList::AddTransaction(const std::string& tid, const std::string& itemId) {
    std::lock_guard lock(transactionLock_);
    TAVEX_CHECK(!tid.empty(), "empty transaction id");
    TAVEX_CHECK(!transactions_.contains(tid), "transaction id added twice: " + tid);
    transactions_[tid] = TidInfo{clock_->now(), itemId, 0};
    cleanupLocked();
    return true;
}

// The lookup comes before the sweep, so an id past its lifetime is still recognised if nothing has
// removed it yet. A match only counts the notification and leaves the entry in place, so repeats
// are recognised too.
bool TavexFileList::IsMyOwnTransaction(const std::string& tid, const std::string& itemId) {
    std::lock_guard lock(transactionLock_);
    bool own = false;
    if (auto found = transactions_.find(tid); found != transactions_.end()) {
        ++found->second.notifications;
        TAVEX_CHECK(itemId.empty() || itemId == found->second.itemId, "transaction " + tid + " names another item");
        own = true;
    }
    cleanupLocked();
    return own;
}

void TavexFileList::CleanupOldTids() {
    std::lock_guard lock(transactionLock_);
    cleanupLocked();
}

// Ages are read on the monotonic clock: the processor clock barely moves while the process waits on the
// network, and its 32-bit reading wraps after minutes.
void TavexFileList::cleanupLocked() {
    // The caller must hold transactionLock_; CleanupOldTids is the way in for those who don't.
    const double now = clock_->now();
    std::erase_if(transactions_, [&](const auto& item) {
        const double age = now - item.second.registered;
        if (age <= kTransactionLifetime) return false;
        // A zero count means that IsMyOwnTransaction did not match this id during its stay in the
        // map.
        if (item.second.notifications == 0) {
            synckit::g_lf.Log(1, ns::format("Warning: No notification for tid=%s in %d ms", item.first,
                                             static_cast<long long>(age * 1000)));
        }
        return true;
    });
}

// Does not sweep, so expired ids still count until the next addition, lookup or cleanup.
std::size_t TavexFileList::TransactionCount() const {
    std::lock_guard lock(transactionLock_);
    return transactions_.size();
}

// A negative timestamp invalidates the cache, after which any non-negative one is accepted.
// Otherwise older readings lose: with 100 held, 90 returns false and changes nothing, while 100
// replaces the figures.
bool TavexFileList::SetQuotaCache(std::int64_t freeBytes, std::int64_t totalBytes, std::int64_t timestamp) {
    std::lock_guard lock(quotaLock_);
    if (timestamp < 0) {
        quotaTimestamp_ = -1;
        return true;
    }
    if (quotaTimestamp_ >= 0 && timestamp < quotaTimestamp_) return false;
    if (freeBytes != quotaFree_ || totalBytes != quotaTotal_) {
        synckit::g_lf.Log(2, ns::format("Quota Updated: ulFree=%lld ulTotal=%lld ulTimestamp=%lld", freeBytes, totalBytes,
                                         timestamp));
    }
    quotaFree_ = freeBytes;
    quotaTotal_ = totalBytes;
    quotaTimestamp_ = timestamp;
    return true;
}

bool TavexFileList::GetQuotaCache(std::int64_t* freeBytes, std::int64_t* totalBytes) const {
    std::lock_guard lock(quotaLock_);
    // On false the output arguments are left untouched.
    if (quotaTimestamp_ < 0) return false;
    *freeBytes = quotaFree_;
    *totalBytes = quotaTotal_;
    return true;
}

}  // namespace tse
