/*
 * Decides whether a link text may be opened and passes it to the application object. The
 * application link is tried first, and the web page is the fallback; both go through the same
 * check.
 */
#include "app/Classes/control/commands/open_url_command.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/uikit/application.h"
#include "platform/uikit/url_scheme_handlers.h"

namespace {

// The web, the successor product and the two social networks' applications.
constexpr std::array<std::string_view, 5> kAllowedSchemes{"http", "https", "plumo", "fb", "twitter"};

}  // namespace

bool OpenURLCommand::isOpenableLink(const std::string& url) {
    const bool hasControl = std::any_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == ' ';
    });
    if (hasControl) return false;
    // A text without a scheme becomes an empty string here and is refused.
    const std::string scheme = ui::urlScheme(url).value_or("");
    if (scheme.empty()) return false;
    if (std::find(kAllowedSchemes.begin(), kAllowedSchemes.end(), scheme) == kAllowedSchemes.end()) return false;
    // Web addresses need a host.
    if (scheme == "http" || scheme == "https") return url.size() > scheme.size() + 3 && url.compare(scheme.size(), 3, "://") == 0;
    return true;
}

void OpenURLCommand::performWithAppOrWebPage(const std::string& appURL, const std::string& webPage) {
    auto app = ui::Application::sharedApplication();
    if (!app) return;
    if (isOpenableLink(appURL) && app->canOpenURL(appURL)) {
        app->openURL(appURL);
        return;
    }
    if (isOpenableLink(webPage)) app->openURL(webPage);
}
