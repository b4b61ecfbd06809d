#pragma once
// Where the identity service and its sign-in pages are, from the application's Info.plist:
//   "DorvoIdentityServiceURLs": a dictionary with "development", "stage" and "production", each the
//     service's base URL ending in "/qis";
//   "DorvoIdentitySignInHosts": the hosts that serve the sign-in pages (an array of host names).
// Only https addresses are taken, and plain http only for this machine (the loopback test doubles).

#include <optional>
#include <string>
#include <vector>

namespace identity {

inline constexpr const char* kIdentityServiceURLsKey = "DorvoIdentityServiceURLs";
inline constexpr const char* kSignInHostsKey = "DorvoIdentitySignInHosts";

// The base URL of "development", "stage" or "production"; empty when it is not configured or not allowed.
std::string identityServiceURL(const std::string& environmentName);
// A base URL as configured, or nothing when it is not https (plain http for a loopback host) or does not
// end in "/qis".
std::optional<std::string> acceptedServiceURL(const std::string& text);

std::vector<std::string> signInPageHosts();
// The regular expression of a sign-in page's new-window link: "https://", one of the hosts,
// "/sorrel-idprovider/pages/newwindow?new_url=". Empty when no host is configured (nothing matches).
std::string newWindowPattern(const std::vector<std::string>& hosts);

}  // namespace identity
