#pragma once
// The HTTP layer's shared vocabulary: header maps whose names compare without case, the result of an
// exchange, and the method and header names the kit sends.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assetra::network {

// Orders names byte by byte after the C library's lower-case mapping, a prefix first, so that
// Content-Type and CONTENT-TYPE are one key; a map keeps the spelling its key was first inserted with.
struct StringCaseInsensitiveCompare {
    bool operator()(const std::string& a, const std::string& b) const;
};

using HeaderMap = std::map<std::string, std::string, StringCaseInsensitiveCompare>;

// A body held in memory.
using BodyData = std::vector<std::uint8_t>;

// The HTTP status of the answer, or, when there was none, one of the transport results below.
using HttpResult = std::int32_t;

inline constexpr HttpResult kHttpResultFailed = 1000;                  // no answer, no recognised cause
inline constexpr HttpResult kHttpResultCancelled = 1001;
inline constexpr HttpResult kHttpResultNotConnected = 1002;
inline constexpr HttpResult kHttpResultConnectionLost = 1003;          // also a failed secure connection
inline constexpr HttpResult kHttpResultCannotReachHost = 1004;         // time-out, unknown or refusing host
inline constexpr HttpResult kHttpResultRoamingOff = 1005;
inline constexpr HttpResult kHttpResultAuthenticationCancelled = 1006;

namespace http_method {
inline constexpr const char* kGet = "GET";
inline constexpr const char* kPut = "PUT";
}  // namespace http_method

namespace header_field {
inline constexpr const char* kContentLength = "Content-Length";
inline constexpr const char* kIfNoneMatch = "If-None-Match";
inline constexpr const char* kIfMatch = "If-Match";
}  // namespace header_field

}  // namespace assetra::network
