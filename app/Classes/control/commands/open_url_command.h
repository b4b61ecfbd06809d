#pragma once
// Opens a link in the application it belongs to when the desktop can open it, otherwise its web page.
// Link texts may come from a downloaded language pack, so only web addresses and the application schemes
// the product itself links to are ever handed to the desktop; anything else (a file:, a scheme a pack
// brings in) is not opened.

#include <string>

#include "framework/Classes/control/kpx_any_command.h"

class OpenURLCommand : public KPXAnyCommand {
public:
    OpenURLCommand() = delete;

    // Opens `appURL` when it is allowed and the platform can open it, else `webPage` when allowed.
    static void performWithAppOrWebPage(const std::string& appURL, const std::string& webPage);
    // Whether the text is a link the application may open: http, https or one of its own app schemes.
    static bool isOpenableLink(const std::string& url);
};
