#pragma once
// The option set behind CreateDefaultOptions. The time-out is guarded by the lock; the other fields are
// plain reads and writes, as their readers expect.

#include <atomic>

#include "assetkit/core/network/http_request_options.h"
#include "assetkit/core/thread/lockable.h"

namespace assetra::network {

class IosxHttpRequestOptionsImpl : public IosxHttpRequestOptions, public thread::Lockable {
public:
    double GetTimeout() const override;
    void SetTimeout(double seconds) override;
    unsigned GetServiceType() const override { return mServiceType; }
    void SetServiceType(unsigned type) override { mServiceType = type; }
    unsigned GetCachePolicy() const override { return mCachePolicy; }
    void SetCachePolicy(unsigned policy) override { mCachePolicy = policy; }
    bool GetUsePipelining() const override { return mUsePipelining; }
    void SetUsePipelining(bool use) override { mUsePipelining = use; }
    bool GetHandleCookies() const override { return mHandleCookies; }
    void SetHandleCookies(bool handle) override { mHandleCookies = handle; }
    void SetAllowsCellularAccess(bool allows) override { mAllowsCellularAccess = allows; }
    bool GetAllowsCellularAccess() const override { return mAllowsCellularAccess; }

private:
    double mTimeout = 60.0;
    // Atomic so that a read on one worker and a write on another stay well defined.
    std::atomic<unsigned> mServiceType{0};
    std::atomic<unsigned> mCachePolicy{0};
    std::atomic<bool> mUsePipelining{false};
    std::atomic<bool> mHandleCookies{true};
    std::atomic<bool> mAllowsCellularAccess{true};
};

}  // namespace assetra::network
