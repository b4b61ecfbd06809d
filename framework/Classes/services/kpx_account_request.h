#pragma once
// One GET to the cloud-storage API for the account (profile, storage quota): the access token as bearer
// token and the identity-service client id as API key. The reply reaches the completion once, as parsed
// JSON or as an error of the domain "KPXAccountService"; the request keeps itself alive until then.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/net/http_url_response.h"
#include "platform/net/url_connection.h"

inline constexpr const char* kKPXAccountServiceErrorDomain = "KPXAccountService";

class KPXAccountRequest : public net::URLConnectionDelegate, public std::enable_shared_from_this<KPXAccountRequest> {
public:
    using CompletionBlock =
        std::function<void(const ns::Value& result, const net::HTTPURLResponsePtr& response, const ns::ErrorPtr& error)>;

    // The largest reply read; a larger one fails as NSURLErrorDataLengthExceedsMaximum.
    static constexpr std::int64_t kMaximumReplySize = 1024 * 1024;

    static void queueGetRequestWithPath(const std::string& path, const std::string& token, const std::string& baseURL,
                                        const std::string& apiKey, CompletionBlock completionBlock);
    static void dequeueRequest(const std::shared_ptr<KPXAccountRequest>& request);
    static ns::ErrorPtr getKpxAccountServiceNsError(const std::string& message, long code);
    // Requests queued and not yet ended.
    static std::size_t pendingRequestCount();
    // Ends every queued request now (the application quits): its load stops and its completion gets
    // NSURLErrorCancelled.
    static void cancelAllRequests();

    explicit KPXAccountRequest(CompletionBlock completionBlock);

    // The URL is the path resolved against the base URL, which must be https (plain http only to this
    // machine); otherwise the completion gets code 8 at once.
    void sendGetRequestWithPath(const std::string& path, const std::string& token, const std::string& baseURL,
                                const std::string& apiKey);
    void sendURLRequest(const net::URLRequest& request);

    void connectionDidReceiveResponse(const net::URLConnectionPtr&, const net::HTTPURLResponsePtr& response) override;
    void connectionDidReceiveData(const net::URLConnectionPtr&, const ns::Data& data) override;
    void connectionDidFinishLoading(const net::URLConnectionPtr&) override;
    void connectionDidFailWithError(const net::URLConnectionPtr&, const ns::ErrorPtr& error) override;
    void cancel();

private:
    void processGetResponse();
    void failToConnect(const std::string& urlText);
    void complete(const ns::Value& result, const ns::ErrorPtr& error);

    CompletionBlock completionBlock_;
    ns::Data receivedData_;
    net::HTTPURLResponsePtr urlResponse_;
    net::URLConnectionPtr urlConnection_;
};
