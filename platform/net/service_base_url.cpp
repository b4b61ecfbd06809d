/*
 * Accepts a configured address only if its parsed form meets the URL rules and its raw text has
 * the required ending, then returns that text unchanged.
 */
#include "platform/net/service_base_url.h"

#include "platform/foundation/strings.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url.h"

namespace net {

std::optional<std::string> acceptedServiceBaseURL(const std::string& text, std::string_view requiredEnding) {
    auto url = URL::URLWithString(text);
    if (!url || !isSecureOrLoopbackURL(*url) || url->hasUserInfo() || url->query() || url->fragment()) {
        return std::nullopt;
    }
    if (!ns::hasSuffix(text, requiredEnding)) return std::nullopt;
    return text;
}

}  // namespace net
