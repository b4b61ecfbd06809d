/*
 * Keeps the time-out under the object's own lock and builds the default option set, so one set
 * shared between threads never shows a half-written time-out.
 */
#include "assetkit/core/network/detail/http/http_request_options_impl.h"

namespace assetra::network {

double IosxHttpRequestOptionsImpl::GetTimeout() const {
    thread::LockGuard<IosxHttpRequestOptionsImpl> guard(*this);
    return mTimeout;
}

void IosxHttpRequestOptionsImpl::SetTimeout(double seconds) {
    thread::LockGuard<IosxHttpRequestOptionsImpl> guard(*this);
    mTimeout = seconds;
}

std::shared_ptr<IosxHttpRequestOptions> CreateDefaultOptions() {
    return std::make_shared<IosxHttpRequestOptionsImpl>();
}

}  // namespace assetra::network
