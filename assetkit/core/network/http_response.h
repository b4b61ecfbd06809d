#pragma once
// The answer to a request: its result, header fields, the URL that answered and the body kept in memory.

#include <memory>
#include <string>

#include "assetkit/core/network/http_types.h"

namespace assetra::network {

class HttpResponse {
public:
    virtual ~HttpResponse() = default;
    virtual HttpResult GetHttpResult() const = 0;
    // Empty when there is no such field.
    virtual std::string GetHeaderField(const std::string& name) const = 0;
    // May be empty.
    virtual std::shared_ptr<const HeaderMap> GetHeaderFields() const = 0;
    virtual std::string GetUrl() const = 0;
    virtual std::string GetBodyString() const = 0;
    // The body's bytes (valid while the response lives) with its length in `size`; null, `size` untouched,
    // without a body.
    virtual const void* GetBodyData(unsigned long& size) const = 0;
    virtual std::shared_ptr<const BodyData> GetBodyNSData() const = 0;
};

}  // namespace assetra::network
