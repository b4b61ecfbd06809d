/*
 * Reads the theme service's address and application key from the bundle's Info.plist and checks
 * both before handing them out. A missing or refused setting comes back as an empty string.
 */
#include "themes/client/color_theme_service_configuration.h"

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/bundle.h"
#include "platform/net/service_base_url.h"

std::optional<std::string> acceptedColorThemeServiceURL(const std::string& text) {
    return net::acceptedServiceBaseURL(text, "/api/v2/");
}

std::string colorThemeServiceURL(int environment) {
    const ns::Value urls = ns::Bundle::main()->objectForInfoDictionaryKey(kColorThemeServiceURLsKey);
    const ns::Value& entry = urls[environment == 0 ? "staging" : "production"];
    if (!entry.isString()) return {};
    return acceptedColorThemeServiceURL(entry.stringValue()).value_or(std::string());
}

std::string colorThemeApplicationKey() {
    const ns::Value value = ns::Bundle::main()->objectForInfoDictionaryKey(kColorThemeApplicationKeyKey);
    std::string key = value.isString() ? value.stringValue() : std::string();
    if (key.empty()) {
        // The environment is asked only when Info.plist has no string or an empty one.
        if (const char* fromEnvironment = std::getenv(kColorThemeApplicationKeyVariable)) key = fromEnvironment;
    }
    // One bad character, such as a space or line break, drops the whole key. An empty key passes
    // and stays empty.
    const bool headerSafe = std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 0x7f; });
    return headerSafe ? key : std::string();
}
