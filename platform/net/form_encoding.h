#pragma once
// Form encoding ("name=value&...") of parameter dictionaries, and the parameters a URL carries in its
// fragment or query, as OAuth sign-in and token requests use them.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"
#include "platform/net/url.h"

namespace net {

// How a space is written: "+" (an HTML form in a query) or "%20" (a request body).
enum class FormSpace { Plus, Percent };

// Every byte except the unreserved ones (letters, digits, "-", ".", "_", "~") escaped as "%XX", so no
// value can split a pair or the URL it is put in.
std::string formEscape(std::string_view text, FormSpace space = FormSpace::Percent);

// The string values of the dictionary as "name=value" pairs joined by "&" (in key order); names and values
// are both escaped. Values that are not strings are written as their text (numbers) or left out (others).
std::string formEncode(const ns::Dictionary& parameters, FormSpace space = FormSpace::Percent);

// Splits "a=1&b=2" at "&", each non-empty part at its first "=" (a part without one is a key with an empty
// value); "+" becomes a space, then percent escapes are decoded (a broken escape is kept as written).
// A later duplicate key wins. Values are strings.
ns::Dictionary formDecode(std::string_view text);

// The parameters of the URL's fragment, or of its query when it has no fragment; nothing when it has
// neither.
std::optional<ns::Dictionary> parametersOfURL(const URL& url);

// The host is this machine (127.0.0.1 and the rest of 127/8, ::1, "localhost").
bool isLoopbackHost(std::string_view host);
// The address of a service the application may talk to: https, or plain http to a loopback host only.
bool isSecureOrLoopbackURL(const URL& url);

}  // namespace net
