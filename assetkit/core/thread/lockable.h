#pragma once
// The mutex base of every shared object of the kit's core, and its scoped guard.

#include <boost/thread/mutex.hpp>

namespace assetra::thread {

// Lock and unlock over one mutex of type M.
template <class M>
class MutexLockImpl {
public:
    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }

private:
    M mMutex;
};

// A polymorphic base holding one lock. Lock and Unlock are const so that const operations can guard
// their reads.
template <class LockImpl>
class LockableBase {
public:
    LockableBase() = default;
    LockableBase(const LockableBase&) = delete;
    LockableBase& operator=(const LockableBase&) = delete;
    virtual ~LockableBase() = default;

    void Lock() const { mLock.Lock(); }
    void Unlock() const { mLock.Unlock(); }

private:
    mutable LockImpl mLock;
};

// The kit's lockable: one non-recursive mutex.
using Lockable = LockableBase<MutexLockImpl<boost::mutex>>;

// Holds a lockable object's lock for the guard's life.
template <class T>
class LockGuard {
public:
    explicit LockGuard(const T& object) : mObject(object) { mObject.Lock(); }
    ~LockGuard() { mObject.Unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    const T& mObject;
};

}  // namespace assetra::thread
