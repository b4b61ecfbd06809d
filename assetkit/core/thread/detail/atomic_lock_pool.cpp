#include "assetkit/core/thread/detail/atomic_lock_pool.h"

#include <thread>

namespace assetra::thread::detail {

CacheAlignedSpinLock sAtomicLockPool[kAtomicLockPoolSize];

void CacheAlignedSpinLock::Lock() {
    // Holders only copy a pointer, so a short spin nearly always wins; yielding after that keeps a
    // holder that was preempted from being starved by the spinners.
    for (int attempt = 0;; ++attempt) {
        std::int32_t expected = 0;
        if (mWord.load(std::memory_order_relaxed) == 0 &&
            mWord.compare_exchange_weak(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        if (attempt >= 64) std::this_thread::yield();
    }
}

}  // namespace assetra::thread::detail
