#pragma once
// The state of one web sign-in. A fixed state, the same for every sign-in and every installation, proves
// nothing when it comes back; each sign-in therefore sends the grant's own state (the payload the identity
// service expects) with a fresh random value added, and takes only a redirect that brings exactly that back.

#include <optional>
#include <string>

namespace identity {

// A grant state that is a JSON object keeps its members and gains "nonce" with the random value; any other
// text is followed by "." and the value; no text gives the value alone. The value is 32 hexadecimal digits
// (128 bits) from the system's random source; nothing when the system gives none.
std::optional<std::string> makeSignInState(const std::string& grantState);

}  // namespace identity
