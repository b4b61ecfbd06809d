/*
 * Reads the identity service's base URL and the sign-in hosts from the main bundle's Info.plist
 * and turns the hosts into a regular expression. Nothing is kept between calls: each lookup reads
 * the bundle again, and a setting that is not accepted comes out as an empty string or a shorter
 * list, not as an error.
 */
#include "identity/identity_configuration.h"

#include "platform/foundation/bundle.h"
#include "platform/foundation/strings.h"
#include "platform/net/service_base_url.h"

namespace identity {

std::optional<std::string> acceptedServiceURL(const std::string& text) {
    return net::acceptedServiceBaseURL(text, "/qis");
}

std::string identityServiceURL(const std::string& environmentName) {
    const ns::Value urls = ns::Bundle::main()->objectForInfoDictionaryKey(kIdentityServiceURLsKey);
    const ns::Value& entry = urls[environmentName];
    if (!entry.isString()) return {};
    return acceptedServiceURL(entry.stringValue()).value_or(std::string());
}

std::vector<std::string> signInPageHosts() {
    std::vector<std::string> hosts;
    const ns::Value value = ns::Bundle::main()->objectForInfoDictionaryKey(kSignInHostsKey);
    for (const ns::Value& host : value.arrayValue()) {
        const std::string text = host.stringValue();
        // A host name only: nothing that could widen the pattern or name a path.
        const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
        });
        if (plain) hosts.push_back(text);
    }
    return hosts;
}

std::string newWindowPattern(const std::vector<std::string>& hosts) {
    if (hosts.empty()) return {};
    std::string alternatives;
    for (const auto& host : hosts) {
        if (!alternatives.empty()) alternatives += "|";
        for (char c : host) {
            // The dot is the only character escaped, which is enough for hosts from
            // signInPageHosts: letters, digits, '-' and ':' stand for themselves. Hosts a.example
            // and b.example give (a\.example|b\.example).
            if (c == '.') alternatives += "\\";
            alternatives += c;
        }
    }
    return "https://(" + alternatives + ")/sorrel-idprovider/pages/newwindow\\?new_url=";
}

}  // namespace identity
