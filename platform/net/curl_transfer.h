#pragma once
// Inside the net library only: one request carried out by a curl easy handle. It checks the request, sends
// it, follows redirects itself (each hop checked: http and https only, never from https to http, a limited
// number, credentials left behind at another origin), hands each final response, body piece and upload step
// to its observer on the thread that drives it, and ends exactly once.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/error.h"
#include "platform/net/http_url_response.h"
#include "platform/net/url_request.h"

typedef void CURL;
struct curl_slist;

namespace net::detail {

class TransferObserver {
public:
    virtual ~TransferObserver() = default;
    virtual void transferDidReceiveResponse(const HTTPURLResponsePtr& response) = 0;
    // An error stops the transfer and becomes its failure.
    virtual ns::ErrorPtr transferDidReceiveData(const std::uint8_t* bytes, std::size_t length) = 0;
    virtual void transferDidSendBodyData(std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                                         std::int64_t totalBytesExpectedToWrite) = 0;
    // Exactly once; no error means the load finished.
    virtual void transferDidEnd(const ns::ErrorPtr& error) = 0;
};

// Why a redirect from `current` to `target` may not be followed (an NSURLErrorDomain code), or 0 when it may:
// only http and https are loaded, and never https to plain http.
long redirectRefusal(const URL& current, const URL& target);

class CurlTransfer {
public:
    // Nothing (and the reason in `error`) when the request cannot be sent: a URL that is not http or https,
    // no host, a header that would break the request apart, a body file that cannot be read.
    static std::unique_ptr<CurlTransfer> make(const URLRequest& request, std::shared_ptr<TransferObserver> observer,
                                              ns::ErrorPtr* error);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    CURL* handle() const { return handle_; }
    // curl is done with the handle; `curlCode` is its CURLcode. True when the transfer goes on to a redirect's
    // target it follows itself: the handle is then to be added to its multi handle again.
    bool complete(int curlCode);
    // True when nothing has moved for longer than the request's timeout.
    bool isIdlePast(std::chrono::steady_clock::time_point now) const;
    // Ends it with `error` (a timeout, a cancellation) after the handle has left its multi handle.
    void end(const ns::ErrorPtr& error);
    bool hasEnded() const { return ended_; }
    const URLRequest& request() const { return request_; }

private:
    CurlTransfer(const URLRequest& request, std::shared_ptr<TransferObserver> observer);

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* self);
    static int onSeek(void* self, std::int64_t offset, int origin);
    static int onProgress(void* self, std::int64_t downloadTotal, std::int64_t downloaded, std::int64_t uploadTotal,
                          std::int64_t uploaded);

    bool headerLine(std::string_view line);
    // Sets the header fields to send, the origin-only ones included or not.
    bool setHeaderList(bool withOriginOnlyFields);
    bool followRedirect();
    void finish(int curlCode);
    // Every answer's cookies go to the shared cookie store, redirects' too.
    void keepCookies();
    bool deliverPendingResponse();
    void touch() { lastActivity_ = std::chrono::steady_clock::now(); }
    long errorCodeFor(int curlCode) const;

    URLRequest request_;
    std::shared_ptr<TransferObserver> observer_;
    CURL* handle_ = nullptr;
    curl_slist* headerList_ = nullptr;
    char errorText_[256] = {};

    // The body sent: bytes of the request, or a file.
    int bodyFd_ = -1;
    std::int64_t bodySize_ = 0;
    std::int64_t bodyOffset_ = 0;
    std::int64_t reportedUploaded_ = 0;
    bool sendsBody_ = false;

    // Redirects are followed here rather than in curl, so that every hop is looked at.
    bool followsRedirects_ = false;
    bool followingRedirect_ = false;  // the answer being read is a redirect we will follow
    bool leftOrigin_ = false;
    bool switchedToGet_ = false;
    long redirects_ = 0;
    URL currentURL_;

    // The response being read; a redirect or an interim (1xx) answer is replaced by the next one.
    int status_ = 0;
    HTTPURLResponse::HeaderFields headers_;
    bool headersComplete_ = false;
    bool responseDelivered_ = false;
    std::int64_t bodyBytes_ = 0;
    std::int64_t takenBytes_ = 0;  // of the final answer's body, as the observer took them

    // Why a callback stopped curl, which curl itself reports only as a write or callback error.
    ns::ErrorPtr stopReason_;
    bool ended_ = false;
    std::chrono::steady_clock::time_point lastActivity_;
};

}  // namespace net::detail
