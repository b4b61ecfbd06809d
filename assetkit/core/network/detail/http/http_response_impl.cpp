/*
 * Holds an answer's URL and header map under the object's lock, while the result is atomic and
 * needs none. Getters hand out a string copy or a shared pointer to a constant map, so what a
 * caller received stays valid after a setter replaces it.
 */
#include "assetkit/core/network/detail/http/http_response_impl.h"

namespace assetra::network {

HttpResponseImpl::HttpResponseImpl(HttpResult result, const std::string& url,
                                   const std::shared_ptr<const HeaderMap>& headers)
    : mResult(result), mHeaders(headers ? std::make_shared<const HeaderMap>(*headers) : nullptr), mUrl(url) {}

std::string HttpResponseImpl::GetHeaderField(const std::string& name) const {
    thread::LockGuard<HttpResponseImpl> guard(*this);
    // Without a map, and for a name not in it, the result is the same empty string.
    if (!mHeaders) return {};
    auto it = mHeaders->find(name);
    return it == mHeaders->end() ? std::string() : it->second;
}

std::shared_ptr<const HeaderMap> HttpResponseImpl::GetHeaderFields() const {
    thread::LockGuard<HttpResponseImpl> guard(*this);
    return mHeaders;
}

std::string HttpResponseImpl::GetUrl() const {
    thread::LockGuard<HttpResponseImpl> guard(*this);
    return mUrl;
}

void HttpResponseImpl::SetUrl(const std::string& url) {
    thread::LockGuard<HttpResponseImpl> guard(*this);
    mUrl = url;
}

void HttpResponseImpl::SetHeaderFields(const std::shared_ptr<const HeaderMap>& headers) {
    // Declared before the guard, so it is destroyed after the unlock.
    std::shared_ptr<const HeaderMap> released = headers;  // the old map goes after the lock
    thread::LockGuard<HttpResponseImpl> guard(*this);
    mHeaders.swap(released);
}

}  // namespace assetra::network
