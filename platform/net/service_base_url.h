#pragma once
// A configured base address of a network service, as the application takes it. Tokens and keys travel
// to it, so it must be https (plain http only to this machine), with no user, query or fragment.

#include <optional>
#include <string>
#include <string_view>

namespace net {

// `text` when it is such an address and ends in `requiredEnding`; nothing otherwise.
std::optional<std::string> acceptedServiceBaseURL(const std::string& text, std::string_view requiredEnding);

}  // namespace net
