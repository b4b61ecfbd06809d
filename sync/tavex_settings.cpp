/*
 * Looks up the cloud file system's settings in the main bundle and turns absent or malformed
 * values into a default or an empty string. Service addresses are cut down to host and port, and
 * CsBaseUrlForHost later derives the scheme again from the host alone. Only the read block size is
 * cached; the other getters read their value at each call.
 */
#include "sync/tavex_settings.h"

#include <cstdlib>
#include <mutex>

#include "platform/foundation/bundle.h"
#include "platform/foundation/strings.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url.h"
#include "platform/synckit/connect_info.h"

namespace tse {

namespace {

std::string infoText(const char* key) {
    const ns::Value value = ns::Bundle::main()->objectForInfoDictionaryKey(key);
    return value.isString() ? value.stringValue() : std::string();
}

// The host (with a port when one is named) of a configured service address; empty when the address is
// missing or neither https nor http to this machine.
std::string configuredHost(const char* key) {
    const ns::Value urls = ns::Bundle::main()->objectForInfoDictionaryKey(key);
    const ns::Value& entry = urls["production"];
    if (!entry.isString()) return {};
    auto url = net::URL::URLWithString(entry.stringValue());
    // Addresses with user info are refused too. Any path is dropped.
    if (!url || !net::isSecureOrLoopbackURL(*url) || url->hasUserInfo() || url->host().empty()) return {};
    return url->port() ? url->host() + ":" + std::to_string(*url->port()) : url->host();
}

}  // namespace

std::string CsGetCloudServer() { return configuredHost(kCloudStorageURLsKey); }

std::string CsGetZivServer() { return configuredHost("DorvoIdentityServiceURLs"); }

std::string CsGetClientID() {
    std::string id = infoText(kSyncClientIDKey);
    return id.empty() ? kDefaultSyncClientID : id;
}

std::string CsGetClientSecret() {
    std::string secret = infoText(kSyncClientSecretKey);
    // The bundle's value wins; the environment is asked only when it is empty.
    if (secret.empty()) {
        if (const char* fromEnvironment = std::getenv(kSyncClientSecretVariable)) secret = fromEnvironment;
    }
    return secret;
}

int CsReadBlockSizeFromText(const std::string& text) {
    if (text.empty()) return 1024;
    if (ns::equalsCaseInsensitive(text, "off")) return 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // Text without digits leaves end at the start, and an overflowing number comes back as
    // LONG_MAX or LONG_MIN, so both give 1024. So does "0": only "off" yields 0.
    if (end == text.c_str() || value < 32 || value > 16384) return 1024;
    return static_cast<int>(value);
}

int CsGetReadBlockSize() {
    static std::once_flag once;
    static int cached = -1;
    std::call_once(once, [] { cached = CsReadBlockSizeFromText(infoText(kSyncReadBlockSizeKey)); });
    return cached;
}

std::string CsBaseUrlForHost(const std::string& host) {
    synckit::GsUrlParts parts;
    bool loopback = synckit::GsBreakURL("x://" + host, "", 0, &parts, nullptr) && synckit::GsIsLoopbackHost(parts.host);
    return (loopback ? "http://" : "https://") + host;
}

}  // namespace tse
