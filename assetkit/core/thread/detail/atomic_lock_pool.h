#pragma once
// A process-wide pool of spin locks for pointer cells: the cell's address picks its lock, so unrelated
// cells may share one. A lock is only ever held for a pointer copy.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace assetra::thread::detail {

class alignas(32) CacheAlignedSpinLock {
public:
    void Lock();
    void Unlock() { mWord.store(0, std::memory_order_release); }

private:
    std::atomic<std::int32_t> mWord{0};
};

inline constexpr std::size_t kAtomicLockPoolSize = 127;

extern CacheAlignedSpinLock sAtomicLockPool[kAtomicLockPoolSize];

inline CacheAlignedSpinLock& AtomicLockFor(const void* cell) {
    return sAtomicLockPool[reinterpret_cast<std::uintptr_t>(cell) % kAtomicLockPoolSize];
}

// Holds a pool lock for its life.
class AtomicLockPoolGuard {
public:
    explicit AtomicLockPoolGuard(const void* cell) : mLock(AtomicLockFor(cell)) { mLock.Lock(); }
    ~AtomicLockPoolGuard() { mLock.Unlock(); }
    AtomicLockPoolGuard(const AtomicLockPoolGuard&) = delete;
    AtomicLockPoolGuard& operator=(const AtomicLockPoolGuard&) = delete;

private:
    CacheAlignedSpinLock& mLock;
};

}  // namespace assetra::thread::detail
