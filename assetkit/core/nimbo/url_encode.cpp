/*
 * Percent-encodes every byte except ASCII letters and digits, so "b.txt" becomes "b%2Etxt".
 */
#include "assetkit/core/nimbo/url_encode.h"

namespace assetra::nimbo::detail {

std::string UrlEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    // Unsigned, because a negative char shifted right would index outside kHex; byte 0xFF gives
    // "%FF".
    for (unsigned char c : text) {
        bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (kept) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 0x0f]);
        }
    }
    return encoded;
}

}  // namespace assetra::nimbo::detail
