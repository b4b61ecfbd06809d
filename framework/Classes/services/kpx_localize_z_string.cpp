#include "framework/Classes/services/kpx_localize_z_string.h"

#include <memory>
#include <utility>

#include "platform/foundation/bundle.h"
#include "platform/foundation/strings.h"

namespace kpx {

namespace {

constexpr std::string_view kZStringPrefix = "$$$/";

// The code point that starts at `pos` and its length in bytes; a byte that does not start a valid
// sequence is one U+FFFD, as the foundation's text helpers count it.
std::pair<char32_t, std::size_t> codePointAt(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (pos + length <= text.size()) {
        const std::u32string decoded = ns::toUtf32(text.substr(pos, length));
        if (decoded.size() == 1 && (length == 1 || decoded[0] != U'\uFFFD')) return {decoded[0], length};
    }
    return {U'\uFFFD', 1};
}

// Where the first character that is neither white space nor a line end starts, from `pos` on: the
// platform scanner skips those before every item it scans.
std::size_t skipWhitespaceAndNewlines(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        auto [c, length] = codePointAt(text, pos);
        if (!ns::isWhitespaceOrNewline(c)) break;
        pos += length;
    }
    return pos;
}

// The Z-string without its leading white space, when `text` is one.
std::optional<std::string_view> zStringBody(std::string_view text) {
    const std::string_view body = text.substr(skipWhitespaceAndNewlines(text, 0));
    if (!ns::hasPrefix(body, kZStringPrefix)) return std::nullopt;
    const std::size_t afterPrefix = skipWhitespaceAndNewlines(body, kZStringPrefix.size());
    if (afterPrefix >= body.size() || !ns::isAlphanumeric(codePointAt(body, afterPrefix).first)) return std::nullopt;
    return body;
}

}  // namespace

std::string LocalizeZString(std::string_view zstring) {
    if (auto body = zStringBody(zstring)) {
        const std::size_t equals = body->find('=');
        const std::string key(body->substr(0, equals));
        std::optional<std::string> defaultText;
        if (equals != std::string_view::npos) defaultText = std::string(body->substr(equals + 1));

        std::optional<std::string> text;
        if (auto bundle = ns::Bundle::main()) text = bundle->localizedStringForKey(key, defaultText.value_or(""), "");
        // The lookup answers the key itself when it has no translation and no value to give back.
        if (!text || *text == key) text = defaultText;
        if (text) return *text;
    }
    return std::string(zstring);
}

std::string LocalizeZString(const std::string& zstring) { return LocalizeZString(std::string_view(zstring)); }

std::string LocalizeZString(const char* zstring) {
    return zstring ? LocalizeZString(std::string_view(zstring)) : std::string();
}

std::optional<std::string> LocalizeZString(const std::optional<std::string>& zstring) {
    if (!zstring) return std::nullopt;
    return LocalizeZString(std::string_view(*zstring));
}

std::string GetPreferredLocalization() {
    auto bundle = ns::Bundle::main();
    if (!bundle) return "en";
    auto localizations = bundle->preferredLocalizations();
    return localizations.empty() ? std::string("en") : localizations.front();
}

}  // namespace kpx
