#pragma once
// One exchange with the colour-theme service: a synchronous HTTP request carrying the account's bearer token
// and the application key, its status turned into an error of domain "TintraService", and the caller's
// completion called before the send returns. Used on the theme sync engine's queue thread, never on the
// main thread (the platform refuses synchronous loads there).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/net/http_url_response.h"
#include "platform/net/url_request.h"

class TintraServerRequest {
public:
    static constexpr const char* kErrorDomain = "TintraService";
    // Replies are outside input: larger bodies fail the load instead of filling memory.
    static constexpr std::int64_t kMaximumReplyBytes = 8 * 1024 * 1024;

    enum RequestType { kGetRequest = 0, kPostRequest = 1, kDeleteRequest = 2 };
    // The result (null for none), the response (null when the connection failed) and the error (null on success).
    using CompletionBlock =
        std::function<void(const ns::Value& result, const net::HTTPURLResponsePtr& response, const ns::ErrorPtr& error)>;

    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }
    void setAppKey(std::string key) { appKey_ = std::move(key); }
    void setToken(std::string token) { token_ = std::move(token); }
    // Asked while the exchange waits on the service (any thread may make it true): true ends the exchange
    // at once as NSURLErrorCancelled.
    void setCancellation(std::function<bool()> isCancelled) { isCancelled_ = std::move(isCancelled); }
    int requestType() const { return requestType_; }
    const std::optional<ns::Data>& receivedData() const { return receivedData_; }
    const net::HTTPURLResponsePtr& urlResponse() const { return urlResponse_; }

    // Full URL texts.
    void sendGetRequestWithPath(const std::string& url);
    void sendPostRequestWithPathData(const std::string& url, const ns::Data& body);
    void sendDeleteRequestWithPath(const std::string& url);
    void sendSynchronousRequest(const net::URLRequest& request);

    void connectionDidFinishLoading();
    void connectionDidFailWithError(const ns::ErrorPtr& error);

    // The status error: none for 200 and 201; 401 → 2, 404 → 4, 500 → 3, any other → 0. The body, read as
    // UTF-8 text, is the description.
    static ns::ErrorPtr getTintraRequestNsErrorUrlResponse(const ns::Data& body, const net::HTTPURLResponsePtr& response);
    static ns::ErrorPtr formatTintraRequestNsErrorCode(const std::string& text, long code);

private:
    void send(const std::string& url, const char* method, const ns::Data* body);
    void complete(const ns::Value& result, const ns::ErrorPtr& error);
    void processGetResponse();
    void processPostResponse();
    void processDeleteResponse();

    CompletionBlock completionBlock_;
    std::string appKey_;
    std::string token_;
    std::function<bool()> isCancelled_;
    std::optional<ns::Data> receivedData_;
    net::HTTPURLResponsePtr urlResponse_;
    int requestType_ = kGetRequest;
};
