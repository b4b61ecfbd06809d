#pragma once
// An HTTP request of the asset kit: method, URL, header fields, options, one request body (a file, a
// string, bytes or a stream) and one destination for the answer's body (a file, a stream, or memory when
// neither is set). Send carries it out on the calling worker thread; an observer hears how it goes.

#include <cstdint>
#include <memory>
#include <string>

#include "assetkit/core/network/http_request_options.h"
#include "assetkit/core/network/http_response.h"
#include "assetkit/core/network/http_streams.h"
#include "assetkit/core/network/http_types.h"

namespace assetra::network {

class HttpRequest;

// Told, on the sending thread and never under the request's lock: the beginning, the answer, progress both
// ways, and the end (not after a cancellation). Exceptions thrown here are dropped. `time` is always 0.
class HttpRequestObserver {
public:
    struct ProgressInfo {
        std::uint64_t mBytesTotal = 0;  // 0 when no length was announced
        std::uint64_t mBytesElapsed = 0;
    };

    virtual ~HttpRequestObserver() = default;
    virtual void OnRequestBegin(const std::shared_ptr<HttpRequest>& request) {}
    virtual void OnRequestEnd(const std::shared_ptr<HttpRequest>& request, double time) {}
    virtual void OnResponseReceived(const std::shared_ptr<HttpRequest>& request,
                                    const std::shared_ptr<const HttpResponse>& response, double time) {}
    virtual void OnDataReceived(const std::shared_ptr<HttpRequest>& request, const ProgressInfo& progress,
                                double time) {}
    virtual void OnDataSent(const std::shared_ptr<HttpRequest>& request, const ProgressInfo& progress, double time) {}
};

class HttpRequest {
public:
    // The only way requests are made.
    static std::shared_ptr<HttpRequest> Create();

    virtual ~HttpRequest() = default;
    virtual std::shared_ptr<IosxHttpRequestOptions> GetOptions() const = 0;
    // Shared, not copied; an empty pointer installs fresh defaults.
    virtual void SetOptions(const std::shared_ptr<IosxHttpRequestOptions>& options) = 0;
    virtual std::string GetUrl() const = 0;
    virtual void SetUrl(const std::string& url) = 0;
    virtual std::string GetMethod() const = 0;
    virtual void SetMethod(const std::string& method) = 0;
    // Empty when absent; names compare without case.
    virtual std::string GetHeaderField(const std::string& name) const = 0;
    virtual void SetHeaderField(const std::string& name, const std::string& value) = 0;
    // A copy of all fields.
    virtual std::shared_ptr<const HeaderMap> GetHeaderFields() const = 0;
    virtual std::shared_ptr<HttpRequestObserver> GetObserver() const = 0;
    virtual void SetObserver(const std::shared_ptr<HttpRequestObserver>& observer) = 0;
    // One exchange, on the calling worker thread; see the transport for the results.
    virtual HttpResult Send() = 0;

    // Setting a request body clears the other three kinds.
    virtual std::string GetRequestBodyFile() const = 0;
    virtual void SetRequestBodyFile(const std::string& path) = 0;
    virtual std::string GetRequestBodyString() const = 0;
    virtual void SetRequestBodyString(const std::string& text) = 0;
    // The caller's bytes, neither copied nor owned here: they stay alive until Send has returned.
    virtual const void* GetRequestBodyData(unsigned long& size) const = 0;
    virtual void SetRequestBodyData(const void* bytes, unsigned long size) = 0;
    virtual std::shared_ptr<InputStream> GetRequestBodyStream(unsigned long long& length) const = 0;
    virtual void SetRequestBodyStream(const std::shared_ptr<InputStream>& stream, unsigned long long length) = 0;

    // A response file and a response stream exclude each other; with neither the body is kept in memory.
    virtual std::string GetResponseBodyFile() const = 0;
    virtual void SetResponseBodyFile(const std::string& path) = 0;
    virtual std::shared_ptr<OutputStream> GetResponseBodyStream() const = 0;
    virtual void SetResponseBodyStream(const std::shared_ptr<OutputStream>& stream) = 0;

    // Any thread, any time.
    virtual void Cancel() = 0;
    virtual bool IsCancelled() const = 0;
    // The answer of the last exchange, or empty.
    virtual std::shared_ptr<const HttpResponse> GetResponse() const = 0;
};

}  // namespace assetra::network
