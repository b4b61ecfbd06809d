#pragma once
// Where the colour-theme service is and the application key it expects, from the application's
// Info.plist:
//   "DorvoColorThemeServiceURLs": a dictionary with "staging" and "production", each the service's base
//     URL ending in "/api/v2/";
//   "DorvoColorThemeApplicationKey": the key sent with every request. It ships empty: packagers fill it in
//     (or set DORVO_COLOR_THEME_APPLICATION_KEY).
// The access token travels to that address, so only https is taken, and plain http only for this machine
// (the loopback test double). Without an address or a key no theme request leaves the machine.

#include <optional>
#include <string>

inline constexpr const char* kColorThemeServiceURLsKey = "DorvoColorThemeServiceURLs";
inline constexpr const char* kColorThemeApplicationKeyKey = "DorvoColorThemeApplicationKey";
inline constexpr const char* kColorThemeApplicationKeyVariable = "DORVO_COLOR_THEME_APPLICATION_KEY";

// The base URL for an environment number: 0 is staging, any other production. Empty when it is not
// configured or not allowed.
std::string colorThemeServiceURL(int environment);
// A base URL as configured, or nothing when it is not https (plain http for a loopback host), carries a
// user, a query or a fragment, or does not end in "/api/v2/".
std::optional<std::string> acceptedColorThemeServiceURL(const std::string& text);
// The configured key (Info.plist, else the environment); empty when missing or when it holds anything but
// visible ASCII (it goes into a request header as it is).
std::string colorThemeApplicationKey();
