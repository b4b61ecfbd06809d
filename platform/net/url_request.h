#pragma once
// A URL request (the platform's mutable URL request): what to load and how.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/net/url.h"

namespace net {

enum class URLRequestCachePolicy {
    UseProtocolCachePolicy = 0,
    // Never answer from locally stored data. The layer keeps no cache at all, so both policies load from
    // the server; the policy is kept for callers that state it.
    ReloadIgnoringLocalCacheData = 1,
};

class URLRequest {
public:
    static constexpr double kDefaultTimeoutInterval = 60;

    explicit URLRequest(URL url, URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy,
                        double timeoutInterval = kDefaultTimeoutInterval)
        : url_(std::move(url)), cachePolicy_(cachePolicy), timeoutInterval_(timeoutInterval) {}

    const URL& url() const { return url_; }
    void setURL(URL url) { url_ = std::move(url); }

    // "GET" unless set.
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }

    // Names compare without case. setValue replaces every field of that name (an empty optional removes it);
    // addValue joins a further value to an existing one with ", ". A name or value that could break the
    // request apart (CR, LF, NUL, or a name that is not an HTTP token) is kept here and refused when the
    // request is loaded, before anything is sent.
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const;
    void setValueForHTTPHeaderField(std::optional<std::string> value, std::string_view name);
    void addValueForHTTPHeaderField(const std::string& value, std::string_view name);
    const std::vector<std::pair<std::string, std::string>>& allHTTPHeaderFields() const { return headers_; }

    // The body, either bytes or a file read while it is sent (the platform's body stream). Setting one
    // clears the other.
    const ns::Data& HTTPBody() const { return body_; }
    void setHTTPBody(ns::Data body);
    const std::optional<std::string>& HTTPBodyFilePath() const { return bodyFile_; }
    void setHTTPBodyFilePath(std::string path);

    // Seconds without any data moving after which the load fails as timed out.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

    URLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(URLRequestCachePolicy policy) { cachePolicy_ = policy; }

    // The most response body bytes the load accepts; 0 means no limit. A larger answer fails with
    // NSURLErrorDataLengthExceedsMaximum, so a hostile server cannot fill memory or disk.
    std::int64_t maximumResponseBodySize() const { return maximumBodySize_; }
    void setMaximumResponseBodySize(std::int64_t bytes) { maximumBodySize_ = bytes; }

    // Whether a redirect is followed (the default) or handed back as the answer, its status and "Location"
    // intact (the platform's connection delegate declining the redirect).
    bool followsRedirects() const { return followsRedirects_; }
    void setFollowsRedirects(bool follows) { followsRedirects_ = follows; }

    // Transfer-rate caps in bytes per second for the body going out and the answer coming in; 0 means none.
    std::int64_t maximumSendBytesPerSecond() const { return maxSendRate_; }
    void setMaximumSendBytesPerSecond(std::int64_t bytes) { maxSendRate_ = bytes < 0 ? 0 : bytes; }
    std::int64_t maximumReceiveBytesPerSecond() const { return maxReceiveRate_; }
    void setMaximumReceiveBytesPerSecond(std::int64_t bytes) { maxReceiveRate_ = bytes < 0 ? 0 : bytes; }

    // A manual proxy for this request ("host:port" or "http://user:password@host:port"), used instead of the
    // desktop's proxy variables. Loopback addresses are reached directly all the same.
    const std::optional<std::string>& proxy() const { return proxy_; }
    void setProxy(std::optional<std::string> proxy) { proxy_ = std::move(proxy); }

    // Header fields that carry credentials (a token, an API key): they go to the request's own origin (scheme,
    // host and port) only. A redirect to another origin is followed without them, and while any are named a
    // redirect from https to plain http is refused (NSURLErrorUnsupportedURL), so no hop sends them, or
    // anything else of the request, in the clear.
    const std::vector<std::string>& HTTPHeaderFieldsForOriginOnly() const { return originOnlyFields_; }
    void setHTTPHeaderFieldsForOriginOnly(std::vector<std::string> names) { originOnlyFields_ = std::move(names); }

    // The first header field whose name or value may not be sent, if any (its name only, never the value).
    std::optional<std::string> firstUnsafeHeaderField() const;

private:
    URL url_;
    std::string method_ = "GET";
    std::vector<std::pair<std::string, std::string>> headers_;
    ns::Data body_;
    std::optional<std::string> bodyFile_;
    URLRequestCachePolicy cachePolicy_;
    double timeoutInterval_;
    std::int64_t maximumBodySize_ = 0;
    bool followsRedirects_ = true;
    std::int64_t maxSendRate_ = 0;
    std::int64_t maxReceiveRate_ = 0;
    std::optional<std::string> proxy_;
    std::vector<std::string> originOnlyFields_;
};

// Compares two header field names the way HTTP does (ASCII, without case).
bool headerNamesEqual(std::string_view a, std::string_view b);

}  // namespace net
