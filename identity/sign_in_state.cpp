/*
 * Makes the state of one sign-in: 16 random bytes as hexadecimal text, merged into the grant's own
 * state.
 */
#include "identity/sign_in_state.h"

#include <cstdint>

#include "platform/foundation/json.h"
#include "platform/foundation/random_bytes.h"

namespace identity {

namespace {

constexpr const char* kNonceMember = "nonce";

std::optional<std::string> randomValue() {
    std::uint8_t bytes[16];
    if (!ns::fillRandomBytes(bytes, sizeof bytes)) return std::nullopt;
    static const char* hex = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        // High half first: the byte 0x3A becomes "3a".
        text += hex[byte >> 4];
        text += hex[byte & 0x0F];
    }
    return text;
}

}  // namespace

std::optional<std::string> makeSignInState(const std::string& grantState) {
    const auto nonce = randomValue();
    if (!nonce) return std::nullopt;
    if (grantState.empty()) return nonce;
    auto payload = ns::jsonFromData(grantState);
    if (payload && payload->isDictionary()) {
        ns::Dictionary members = payload->dictionaryValue();
        // A "nonce" the grant's state already has is overwritten, so the fresh value wins.
        members[kNonceMember] = *nonce;
        if (auto text = ns::dataFromJson(ns::Value(std::move(members)))) return *text;
    }
    // JSON that is not an object, such as an array, ends here too, as does an object that cannot
    // be written back.
    return grantState + "." + *nonce;
}

}  // namespace identity
