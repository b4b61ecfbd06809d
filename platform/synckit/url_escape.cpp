/*
 * Both public functions share one byte-by-byte escaper; they differ in what happens to '%' and to
 * a query or fragment.
 */
#include "platform/synckit/url_escape.h"

namespace synckit {

namespace {

bool mustEscape(unsigned char c, bool keepPercent) {
    if (c < 0x20 || c > 0x7E) return true;
    // Keeping it in a path saves "%20" from becoming "%2520".
    if (c == '%') return !keepPercent;
    static constexpr std::string_view kEscaped = " \"`#$&+,;<=>?@[\\]^{|}";
    return kEscaped.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string escape(std::string_view text, bool keepPercent) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that the byte 0xC3 splits into 12 and 3 and gives "%C3"; a negative char would
    // index outside the table.
    for (unsigned char c : text) {
        if (mustEscape(c, keepPercent)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string GsEscapeUrlComponent(std::string_view text) { return escape(text, false); }

std::string GsEscapeUrlPath(std::string_view text) {
    auto cut = text.find_first_of("?#");
    if (cut == std::string_view::npos) return escape(text, true);
    return escape(text.substr(0, cut), true) + std::string(text.substr(cut));
}

}  // namespace synckit
