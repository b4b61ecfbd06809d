/*
 * Splits URLs into scheme, host, port and root path, and recognises loopback hosts from their text
 * alone, without a name lookup. Parsing works on a local result that reaches the caller only on
 * success, so a refused URL leaves the caller's parts as they were.
 */
#include "platform/synckit/connect_info.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace synckit {

namespace {

std::string lowered(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool failWith(SibTermErr* error, const std::string& text) {
    if (error) error->set(kSibErrLocal, text);
    return false;
}

}  // namespace

bool GsIsLoopbackHost(const std::string& host) {
    std::string name = lowered(host);
    if (name == "localhost" || name == "::1" || name == "[::1]") return true;
    in_addr address{};
    if (inet_pton(AF_INET, name.c_str(), &address) == 1) return (ntohl(address.s_addr) >> 24) == 127;
    return false;
}

bool GsBreakURL(const std::string& url, const std::string& expectedScheme, int defaultPort, GsUrlParts* parts,
                SibTermErr* error) {
    GsUrlParts result;
    auto sep = url.find("://");
    if (sep == std::string::npos || sep == 0) return failWith(error, "URL has no scheme: " + url);
    result.scheme = lowered(url.substr(0, sep));
    if (!std::ranges::all_of(result.scheme, [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; })) {
        return failWith(error, "URL has a bad scheme");
    }
    if (!expectedScheme.empty() && result.scheme != lowered(expectedScheme)) {
        return failWith(error, "URL scheme is not " + expectedScheme);
    }
    std::string rest = url.substr(sep + 3);
    result.port = defaultPort;
    if (result.scheme == "file") {
        result.rootPath = rest;
        if (parts) *parts = result;
        return true;
    }
    auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    result.rootPath = slash == std::string::npos ? std::string() : rest.substr(slash);
    // Cutting at the last '@' drops the login even if it contains an '@' itself.
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    std::string portText;
    // An IPv6 literal has colons of its own, so the port is looked for only after the bracket:
    // "[::1]:8080" gives host "::1" and port text "8080".
    if (authority.starts_with("[")) {
        auto close = authority.find(']');
        if (close == std::string::npos) return failWith(error, "URL has a bad host");
        result.host = authority.substr(1, close - 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return failWith(error, "URL has a bad host");
            portText = after.substr(1);
        }
    } else {
        auto colon = authority.rfind(':');
        result.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (result.host.empty()) return failWith(error, "URL has no host");
    // An empty port text, as in "host:", keeps the default port.
    if (!portText.empty()) {
        // Five digits at most keep std::stoi from overflowing; 99999 gets past this test and is
        // refused by the range check below.
        if (portText.size() > 5 || !std::ranges::all_of(portText, [](unsigned char c) { return std::isdigit(c); })) {
            return failWith(error, "URL has a bad port");
        }
        int port = std::stoi(portText);
        if (port <= 0 || port > 65535) return failWith(error, "URL has a bad port");
        result.port = port;
    }
    if (parts) *parts = result;
    return true;
}

}  // namespace synckit
