#pragma once
// How every request of the client is sent: stamped with the client's headers, sent on the calling
// worker, reported to the proxy, turned into a result, and sent once more after a refused token when a
// fresh one could be had. Also the conditional-request headers, the JSON replies and the virus refusal.

#include <memory>
#include <string>

#include "assetkit/core/network/http_request.h"
#include "assetkit/core/network/http_response.h"
#include "assetkit/core/nimbo/resource_provider.h"
#include "assetkit/core/nimbo/result.h"
#include "assetkit/core/nimbo/task.h"
#include "assetkit/core/serialize/json_value.h"

namespace assetra::nimbo {

enum ETagKind : std::int32_t {
    kETagMatch = 0,    // "If-Match", for updates
    kETagNoneMatch = 1,  // "If-None-Match", for conditional downloads
};

// For a request that no task is listening to: keeps the last response headers only.
class DummyTaskProxy : public TaskProxy {
public:
    void ChangeResponseHeaders(const network::HeaderMap& headers) override;
    std::shared_ptr<const network::HeaderMap> GetResponseHeaders() const { return mResponseHeaders; }

private:
    std::shared_ptr<const network::HeaderMap> mResponseHeaders;
};

// The client's result for an HTTP status or a transport result.
Result ResultFromHttpResult(network::HttpResult answer);

// Blocks the calling worker for the whole exchange, including a token refresh on the main thread.
Result Send(const std::shared_ptr<network::HttpRequest>& request, TaskProxy& proxy, ResourceProvider& provider,
            const std::shared_ptr<network::HttpRequestObserver>& observer);
Result Send(const std::shared_ptr<network::HttpRequest>& request, TaskProxy& proxy, ResourceProvider& provider);

// An empty tag sets nothing; a tag not starting with a double quote is quoted.
void AddEtag(const std::shared_ptr<network::HttpRequest>& request, ETagKind kind, std::string tag);
// 0 with no value for an empty text, 0 with the value, or 3 for text that is no JSON document.
Result ParseValue(const std::string& text, std::shared_ptr<const serialize::JsonValue>& value);
// A 403 whose body is exactly the service's virus sentence.
bool VirusDetected(const std::shared_ptr<const network::HttpResponse>& response);

}  // namespace assetra::nimbo
