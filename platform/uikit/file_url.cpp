/*
 * Converts between absolute paths and percent-encoded file URLs; decoding checks the scheme and
 * host first, then turns each escape back into one byte and gives nothing at all when one is
 * malformed.
 */
#include "platform/uikit/file_url.h"

#include <cctype>

#include "platform/foundation/strings.h"

namespace ui {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string fileURLWithPath(const std::string& path) { return "file://" + ns::addingPercentEncoding(path, "/-_.~"); }

std::optional<std::string> pathFromFileURL(const std::string& url) {
    if (!url.empty() && url[0] == '/') return url;
    const std::string scheme = "file://";
    if (url.size() < scheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return std::nullopt;
    }
    std::string rest = url.substr(scheme.size());
    // Nine characters drop the host but keep its slash: localhost/tmp becomes /tmp.
    if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/') return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        if (i + 2 >= rest.size()) return std::nullopt;
        const int hi = hexDigit(rest[i + 1]), lo = hexDigit(rest[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For %20 the digits 2 and 0 give 2 * 16 + 0 = 32, a space.
        path += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    // A NUL cannot be part of a path; taking it would cut the name short somewhere else.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

}  // namespace ui
