/*
 * Turns the escapes in a pack value into the characters they stand for, by running one replace-all
 * pass per escape, each over the result of the pass before.
 */
#include "shared/dld/src/dld_unescape.h"

#include <cctype>
#include <string_view>
#include <utility>

namespace dld {

namespace {

bool matchesAt(const std::string& text, std::size_t pos, std::string_view pattern) {
    if (pos + pattern.size() > text.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The cast matters because tolower is undefined for negative char values, which UTF-8
        // bytes can be.
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) != std::tolower(static_cast<unsigned char>(pattern[i]))) {
            return false;
        }
    }
    return true;
}

// Every occurrence, left to right and without overlap, as the platform's replace-all does.
std::string replaceAll(const std::string& text, std::string_view pattern, std::string_view replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (matchesAt(text, pos, pattern)) {
            out += replacement;
            // Patterns must not be empty, or the position would never advance.
            pos += pattern.size();
        } else {
            out += text[pos++];
        }
    }
    return out;
}

}  // namespace

std::string unescapePackValue(std::string text) {
    static constexpr std::pair<std::string_view, std::string_view> kReplacements[] = {
        {"\\n", "\n"}, {"\\b", "\b"}, {"\\f", "\f"}, {"\\t", "\t"}, {"\\v", "\v"},
        {"\\\\", "\\"}, {"\\'", "'"}, {"\\\"", "\""}, {"\\?", "?"},
    };
    // Order shows in the result: two backslashes and an n become a backslash and a newline,
    // because the newline pass runs first.
    for (const auto& [pattern, replacement] : kReplacements) text = replaceAll(text, pattern, replacement);
    return text;
}

}  // namespace dld
