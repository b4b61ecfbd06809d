#pragma once
// The state of an answer: its result, its own copy of the header fields and the URL that answered. The
// body getters belong to the transport's response.

#include <atomic>
#include <memory>
#include <string>

#include "assetkit/core/network/http_response.h"
#include "assetkit/core/thread/lockable.h"

namespace assetra::network {

class HttpResponseImpl : public HttpResponse, public thread::Lockable {
public:
    // Keeps a copy of `headers` when given.
    HttpResponseImpl(HttpResult result, const std::string& url, const std::shared_ptr<const HeaderMap>& headers);

    HttpResult GetHttpResult() const override { return mResult; }
    void SetHttpResult(HttpResult result) { mResult = result; }
    std::string GetHeaderField(const std::string& name) const override;
    std::shared_ptr<const HeaderMap> GetHeaderFields() const override;
    std::string GetUrl() const override;

    virtual void SetUrl(const std::string& url);
    // Shares the map given.
    virtual void SetHeaderFields(const std::shared_ptr<const HeaderMap>& headers);

private:
    std::atomic<HttpResult> mResult;
    std::shared_ptr<const HeaderMap> mHeaders;
    std::string mUrl;
};

}  // namespace assetra::network
