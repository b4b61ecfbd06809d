#pragma once
// How a request is carried out. Only the time-out changes anything on the desktop; the other options
// belong to a phone's network stack (service class, cookie store, pipelining, cellular data) and are
// kept and reported for the callers that set them.

#include <memory>

namespace assetra::network {

class HttpRequestOptionsBase {
public:
    virtual ~HttpRequestOptionsBase() = default;
};

class IosxHttpRequestOptions : public HttpRequestOptionsBase {
public:
    virtual double GetTimeout() const = 0;
    virtual void SetTimeout(double seconds) = 0;
    virtual unsigned GetServiceType() const = 0;
    virtual void SetServiceType(unsigned type) = 0;
    virtual unsigned GetCachePolicy() const = 0;
    virtual void SetCachePolicy(unsigned policy) = 0;
    virtual bool GetUsePipelining() const = 0;
    virtual void SetUsePipelining(bool use) = 0;
    virtual bool GetHandleCookies() const = 0;
    virtual void SetHandleCookies(bool handle) = 0;
    virtual void SetAllowsCellularAccess(bool allows) = 0;
    virtual bool GetAllowsCellularAccess() const = 0;
};

// 60 s, service type 0, cache policy 0, no pipelining, cookies handled, cellular access allowed.
std::shared_ptr<IosxHttpRequestOptions> CreateDefaultOptions();

}  // namespace assetra::network
