#pragma once
// The answer of an HTTP server: status, header fields and the body length it announced.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/net/url.h"

namespace net {

// The platform's "length not known".
inline constexpr std::int64_t NSURLResponseUnknownLength = -1;

class HTTPURLResponse {
public:
    using HeaderFields = std::vector<std::pair<std::string, std::string>>;

    HTTPURLResponse(net::URL url, int statusCode, HeaderFields headers);

    // The URL that answered, after any redirects.
    const net::URL& url() const { return url_; }
    int statusCode() const { return statusCode_; }
    // Fields in the order received; a name sent twice has its values joined with ", ".
    const HeaderFields& headerFields() const { return headers_; }
    ns::Dictionary allHeaderFields() const;
    // Looked up without case.
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const;
    // "Content-Length" when the server sent a valid one, else NSURLResponseUnknownLength.
    std::int64_t expectedContentLength() const { return expectedContentLength_; }

private:
    net::URL url_;
    int statusCode_;
    HeaderFields headers_;
    std::int64_t expectedContentLength_ = NSURLResponseUnknownLength;
};

using HTTPURLResponsePtr = std::shared_ptr<const HTTPURLResponse>;

}  // namespace net
