#pragma once
// Two notices the application delegate sends to the screen the user sees, through the responder chain:
// a request to open a URL, and the application having become active. A responder that answers one of
// them derives from this class and overrides it; the question climbs the chain from the visible screen
// until such a responder is found. Without one, a URL request is refused and the becoming-active notice
// is dropped.

#include <memory>
#include <string>

#include "platform/uikit/responder.h"

class KPXResponderNotices {
public:
    virtual ~KPXResponderNotices() = default;
    // Whether this responder opens the URL.
    virtual bool respondToOpenURLRequest(const std::string& url) { return false; }
    virtual void handleDidBecomeActive() {}
};

namespace kpx {

// Asks the first responder from `responder` up its chain that answers URL requests; NO when none does.
bool respondToOpenURLRequest(const std::shared_ptr<ui::Responder>& responder, const std::string& url);
// Tells the first responder from `responder` up its chain that takes the becoming-active notice.
void handleDidBecomeActive(const std::shared_ptr<ui::Responder>& responder);

}  // namespace kpx
