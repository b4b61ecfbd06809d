/*
 * Builds the record of an answer: the constructor merges repeated header names, then reads the
 * announced length from the merged list, so that order matters. Lookups scan the same list.
 */
#include "platform/net/http_url_response.h"

#include <algorithm>
#include <cctype>

#include "platform/net/url_request.h"

namespace net {

HTTPURLResponse::HTTPURLResponse(net::URL url, int statusCode, HeaderFields headers)
    : url_(std::move(url)), statusCode_(statusCode) {
    for (auto& header : headers) {
        // Not a structured binding: older compilers (the fuzz build's clang) cannot capture one.
        auto& name = header.first;
        // The first spelling and position win: "Vary: a" followed by "vary: b" becomes "Vary: a,
        // b".
        auto it = std::ranges::find_if(headers_, [&](const auto& field) { return headerNamesEqual(field.first, name); });
        if (it != headers_.end()) {
            it->second += ", " + header.second;
        } else {
            headers_.emplace_back(std::move(name), std::move(header.second));
        }
    }
    // Any 18-digit number fits in 64 bits, so stoll cannot throw. Two length fields merge to
    // something like "5, 5", whose comma leaves the length unknown.
    if (auto length = valueForHTTPHeaderField("Content-Length");
        length && !length->empty() && length->size() <= 18 &&
        std::ranges::all_of(*length, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        expectedContentLength_ = std::stoll(*length);
    }
}

ns::Dictionary HTTPURLResponse::allHeaderFields() const {
    ns::Dictionary fields;
    for (const auto& [name, value] : headers_) fields[name] = value;
    return fields;
}

std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(std::string_view name) const {
    for (const auto& [key, value] : headers_) {
        if (headerNamesEqual(key, name)) return value;
    }
    return std::nullopt;
}

}  // namespace net
