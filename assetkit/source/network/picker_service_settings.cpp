/*
 * Turns the picker's Info.plist entries into values the web sources can use, reading the main
 * bundle afresh on each call. The service addresses share one filter that answers with a checked
 * root or an empty string, so a caller tests for emptiness alone. The image domain, API key and
 * transfer limit apply rules of their own to the raw entry.
 */
#include "assetkit/source/network/picker_service_settings.h"

#include <cstdlib>

#include "platform/foundation/bundle.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url.h"

namespace assetra::mui {

namespace {

std::string infoText(const char* key) {
    const ns::Value value = ns::Bundle::main()->objectForInfoDictionaryKey(key);
    return value.isString() ? value.stringValue() : std::string();
}

std::string serviceRoot(const char* key) {
    std::string text = infoText(key);
    auto url = net::URL::URLWithString(text);
    // A path added behind a query or fragment would become part of it, so such an address cannot
    // serve as a root.
    if (!url || url->hasUserInfo() || url->host().empty() || url->query() || url->fragment()) return {};
    const bool allowed = url->scheme() == "https" || (url->scheme() == "http" && IsLoopbackHostName(url->host()));
    if (!allowed) return {};
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

bool IsLoopbackHostName(std::string_view host) {
    constexpr std::string_view kSuffix = ".localhost";
    // The strict size test leaves a bare ".localhost" to the check below, while "app.localhost"
    // matches here.
    if (host.size() > kSuffix.size() && host.substr(host.size() - kSuffix.size()) == kSuffix) return true;
    return net::isLoopbackHost(host);
}

std::string PhotoSharingRestRoot() { return serviceRoot(kPhotoSharingServiceURLKey); }

std::string ImageSearchServiceRoot() { return serviceRoot(kImageSearchServiceURLKey); }

std::string PhotoSharingImageHostDomain() {
    const std::string domain = infoText(kPhotoSharingImageHostDomainKey);
    // A bare host name (with a port at most): nothing that could change the address's shape.
    for (char c : domain) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                             c == '.' || c == ':';
        // One bad character drops the whole value: "img.example.com/x" gives an empty string
        // because of its slash.
        if (!allowed) return {};
    }
    return domain;
}

std::string PhotoSharingAPIKey() {
    std::string key = infoText(kPhotoSharingAPIKeyKey);
    if (key.empty()) {
        if (const char* fromEnvironment = std::getenv(kPhotoSharingAPIKeyVariable)) key = fromEnvironment;
    }
    return key;
}

std::string ImageSearchReferer() { return serviceRoot(kImageSearchRefererURLKey); }

std::int64_t PickerImageTransferLimit() {
    const ns::Value value = ns::Bundle::main()->objectForInfoDictionaryKey(kPickerImageTransferLimitKey);
    std::int64_t limit = 0;
    if (value.isNumber()) limit = value.integerValue();
    // Text without leading digits parses as 0, which like a negative number ends in the default
    // limit.
    if (value.isString()) limit = std::strtoll(value.stringValue().c_str(), nullptr, 10);
    return limit > 0 ? limit : kDefaultPickerImageTransferLimit;
}

}  // namespace assetra::mui
