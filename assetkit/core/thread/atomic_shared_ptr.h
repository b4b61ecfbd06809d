#pragma once
// A cell holding one std::shared_ptr or std::weak_ptr that several threads may store to and read.

#include <utility>

#include "assetkit/core/thread/detail/atomic_lock_pool.h"

namespace assetra::thread {

template <class P>
class atomic_shared_ptr_base {
public:
    atomic_shared_ptr_base() = default;
    explicit atomic_shared_ptr_base(const P& pointer) : mPointer(pointer) {}
    atomic_shared_ptr_base(const atomic_shared_ptr_base&) = delete;
    atomic_shared_ptr_base& operator=(const atomic_shared_ptr_base&) = delete;

    void store(const P& pointer) {
        P replaced = pointer;
        {
            detail::AtomicLockPoolGuard guard(this);
            std::swap(mPointer, replaced);
        }
        // The old pointer is let go outside the pool lock: its object's destructor may use cells of
        // its own, which can share this lock.
    }

    void reset() { store(P()); }

    P load() const {
        detail::AtomicLockPoolGuard guard(this);
        return mPointer;
    }

private:
    P mPointer;
};

}  // namespace assetra::thread
