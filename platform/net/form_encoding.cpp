/*
 * Turns parameter dictionaries into form text and back, and judges from scheme and host whether a
 * URL may be contacted. Encoding goes from formEncode to formEscape for both sides of a pair;
 * decoding goes from parametersOfURL through formDecode to formUnescape. Nothing is kept between
 * calls. A round trip does not keep types: the integer 5 is written as "5" and read back as a
 * string.
 */
#include "platform/net/form_encoding.h"

#include <arpa/inet.h>

namespace net {

std::string formEscape(std::string_view text, FormSpace space) {
    if (space == FormSpace::Percent) return percentEncode(text);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', start);
        // Cutting at the blanks keeps them away from percentEncode, which would write "%20". A "+"
        // in the text is still escaped, so "a b+c" becomes "a+b%2Bc".
        out += percentEncode(text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
        if (blank == std::string_view::npos) return out;
        out += '+';
        start = blank + 1;
    }
}

std::string formEncode(const ns::Dictionary& parameters, FormSpace space) {
    std::string out;
    for (const auto& [name, value] : parameters) {
        std::string text;
        if (value.isString()) {
            text = value.stringValue();
        } else if (value.isInteger()) {
            text = std::to_string(value.integerValue());
        } else {
            continue;
        }
        // Tests the output and not the position, so a skipped first value leaves no stray "&".
        if (!out.empty()) out += '&';
        out += formEscape(name, space) + "=" + formEscape(text, space);
    }
    return out;
}

namespace {

std::string formUnescape(std::string_view text) {
    // Pluses go before the escapes are decoded, or the real plus in "a+b%2Bc" would turn into a
    // space as well; the result is "a b+c".
    std::string plus(text);
    for (char& c : plus) {
        if (c == '+') c = ' ';
    }
    auto decoded = percentDecode(plus);
    return decoded ? *decoded : plus;
}

}  // namespace

ns::Dictionary formDecode(std::string_view text) {
    ns::Dictionary out;
    std::size_t start = 0;
    // The "<=" lets start equal the size, as after a trailing "&"; that last part is empty and
    // ends the loop.
    while (start <= text.size()) {
        const std::size_t amp = text.find('&', start);
        const std::string_view part =
            text.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (!part.empty()) {
            const std::size_t eq = part.find('=');
            if (eq == std::string_view::npos) {
                out[formUnescape(part)] = std::string();
            } else {
                out[formUnescape(part.substr(0, eq))] = formUnescape(part.substr(eq + 1));
            }
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return out;
}

std::optional<ns::Dictionary> parametersOfURL(const URL& url) {
    // A fragment that is present but holds no pairs still hides the query.
    if (url.fragment()) return formDecode(*url.fragment());
    if (url.query()) return formDecode(*url.query());
    return std::nullopt;
}

bool isLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    in_addr address{};
    const std::string text(host);
    return inet_pton(AF_INET, text.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

bool isSecureOrLoopbackURL(const URL& url) {
    if (url.scheme() == "https") return !url.host().empty();
    return url.scheme() == "http" && isLoopbackHost(url.host());
}

}  // namespace net
