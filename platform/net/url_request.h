#pragma once
// A URL request (the platform's mutable URL request): what to load and how.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/net/url.h"

namespace net {

// What every request gets unless its caller says otherwise, so that a client written without a thought for
// hostile servers is bounded all the same:
// - an answer body of at most kDefaultMaximumResponseBodySize bytes (answers read into memory; a transfer
//   to a file sets a cap of its own and streams);
// - at most kMaximumRedirects redirects, never one from https to plain http, and each hop only to http or
//   https;
// - the credential fields (kCredentialHeaderFields, and those the caller names) sent to the request's own
//   origin only.
inline constexpr std::int64_t kDefaultMaximumResponseBodySize = 4 * 1024 * 1024;
inline constexpr long kMaximumRedirects = 16;
inline constexpr const char* kCredentialHeaderFields[] = {"Authorization", "Cookie"};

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

    // The most response body bytes the load accepts (kDefaultMaximumResponseBodySize unless set; 0 or less
    // sets the default back: there is no unlimited answer). A larger answer fails with
    // NSURLErrorDataLengthExceedsMaximum and what was read of it is let go, so a hostile server cannot fill
    // memory or disk.
    std::int64_t maximumResponseBodySize() const { return maximumBodySize_; }
    void setMaximumResponseBodySize(std::int64_t bytes) {
        maximumBodySize_ = bytes > 0 ? bytes : kDefaultMaximumResponseBodySize;
    }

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

    // Further header fields that carry credentials (an API key): like kCredentialHeaderFields, which are
    // always bound, they go to the request's own origin (scheme, host and port) only. A redirect to another
    // origin is followed without them, and once left behind they are not sent again, even when a later hop
    // leads back.
    const std::vector<std::string>& HTTPHeaderFieldsForOriginOnly() const { return originOnlyFields_; }
    void setHTTPHeaderFieldsForOriginOnly(std::vector<std::string> names) { originOnlyFields_ = std::move(names); }
    // Whether the field goes to the request's own origin only (a credential field, or one named above).
    bool isHTTPHeaderFieldForOriginOnly(std::string_view name) const;

    // Asked before each redirect is followed, with the address that answered and the one it leads to; false
    // ends the load with NSURLErrorUnsupportedURL before anything goes there. For a client whose rule about
    // where it may go must hold for every hop, not only the first address. Empty: every hop the defaults
    // allow is followed.
    using RedirectCheck = std::function<bool(const URL& from, const URL& to)>;
    const RedirectCheck& redirectCheck() const { return redirectCheck_; }
    void setRedirectCheck(RedirectCheck check) { redirectCheck_ = std::move(check); }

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
    std::int64_t maximumBodySize_ = kDefaultMaximumResponseBodySize;
    bool followsRedirects_ = true;
    std::int64_t maxSendRate_ = 0;
    std::int64_t maxReceiveRate_ = 0;
    std::optional<std::string> proxy_;
    std::vector<std::string> originOnlyFields_;
    RedirectCheck redirectCheck_;
};

// Compares two header field names the way HTTP does (ASCII, without case).
bool headerNamesEqual(std::string_view a, std::string_view b);

// Same scheme, host (without case) and port (the scheme's default when none is written).
bool isSameOrigin(const URL& a, const URL& b);

}  // namespace net
