#pragma once
// URLs as the platform has them: an absolute reference (RFC 3986) that either parses whole or is no URL at all,
// with its components and percent-encoding helpers.

#include <optional>
#include <string>
#include <string_view>

namespace net {

class URL {
public:
    // Nothing when the text is not an absolute URL made only of the characters a URL may hold (no spaces,
    // no control or non-ASCII characters, "%" only before two hex digits, a port of at most 65535).
    static std::optional<URL> URLWithString(std::string_view text);
    // The text resolved against `base` (a relative path, "/absolute", "//host", "?query" or a full URL).
    static std::optional<URL> URLWithString(std::string_view text, const URL& base);

    const std::string& absoluteString() const { return text_; }
    // Lower case, without the ":".
    const std::string& scheme() const { return scheme_; }
    // As written; an IPv6 address keeps its brackets. Empty when there is no authority.
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    // The explicit port, else 80 for http and 443 for https, else nothing.
    std::optional<int> effectivePort() const;
    // Percent-decoded (the platform's `path`).
    std::string path() const;
    const std::string& percentEncodedPath() const { return path_; }
    // As written (still percent-encoded), without the "?"; nothing when the URL has none.
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    bool hasUserInfo() const { return hasUserInfo_; }
    bool isHTTP() const { return scheme_ == "http" || scheme_ == "https"; }

    // The URL without user info, query and fragment: safe to show in an error or a log line, since a
    // query or user info may carry a token.
    std::string redactedString() const;
    // The URL without its fragment, as it goes to a server.
    std::string stringWithoutFragment() const;

    friend bool operator==(const URL& a, const URL& b) { return a.text_ == b.text_; }

private:
    std::string text_;
    std::string scheme_;
    std::string authority_;  // as written, empty when absent
    bool hasAuthority_ = false;
    bool hasUserInfo_ = false;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// Characters kept as they are, besides the unreserved ones (letters, digits, "-", ".", "_", "~"), when a
// text is placed in a path or in a query.
inline constexpr std::string_view kURLPathAllowedCharacters = "!$&'()*+,;=:@/";
inline constexpr std::string_view kURLQueryAllowedCharacters = "!$&'()*+,;=:@/?";

// Every byte of the UTF-8 text that is neither unreserved nor in `keep` becomes "%XX" (upper-case hex).
std::string percentEncode(std::string_view text, std::string_view keep = {});
// "%XX" sequences back to bytes; nothing when a "%" is not followed by two hex digits.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace net
