#include "platform/net/url_request.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {

bool isTokenCharacter(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

}  // namespace

bool headerNamesEqual(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool isSameOrigin(const URL& a, const URL& b) {
    return a.scheme() == b.scheme() && headerNamesEqual(a.host(), b.host()) && a.effectivePort() == b.effectivePort();
}

bool URLRequest::isHTTPHeaderFieldForOriginOnly(std::string_view name) const {
    return std::ranges::any_of(kCredentialHeaderFields, [&](const char* bound) { return headerNamesEqual(bound, name); }) ||
           std::ranges::any_of(originOnlyFields_, [&](const std::string& bound) { return headerNamesEqual(bound, name); });
}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(std::string_view name) const {
    for (const auto& [key, value] : headers_) {
        if (headerNamesEqual(key, name)) return value;
    }
    return std::nullopt;
}

void URLRequest::setValueForHTTPHeaderField(std::optional<std::string> value, std::string_view name) {
    auto it = std::ranges::find_if(headers_, [&](const auto& field) { return headerNamesEqual(field.first, name); });
    if (!value) {
        if (it != headers_.end()) headers_.erase(it);
        return;
    }
    if (it != headers_.end()) {
        it->second = std::move(*value);
    } else {
        headers_.emplace_back(std::string(name), std::move(*value));
    }
}

void URLRequest::addValueForHTTPHeaderField(const std::string& value, std::string_view name) {
    auto it = std::ranges::find_if(headers_, [&](const auto& field) { return headerNamesEqual(field.first, name); });
    if (it != headers_.end()) {
        it->second += ", " + value;
    } else {
        headers_.emplace_back(std::string(name), value);
    }
}

void URLRequest::setHTTPBody(ns::Data body) {
    body_ = std::move(body);
    bodyFile_.reset();
}

void URLRequest::setHTTPBodyFilePath(std::string path) {
    bodyFile_ = std::move(path);
    body_.clear();
}

std::optional<std::string> URLRequest::firstUnsafeHeaderField() const {
    for (const auto& [name, value] : headers_) {
        bool nameOK = !name.empty() && std::ranges::all_of(name, [](char c) { return isTokenCharacter(c); });
        bool valueOK = std::ranges::none_of(value, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
        if (!nameOK || !valueOK) return name;
    }
    return std::nullopt;
}

}  // namespace net
