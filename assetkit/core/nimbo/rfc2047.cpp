/*
 * Unwraps an encoded header value in steps: rfc2047DecodeValue checks the wrapper, charset and
 * encoding letter, DecodeBase64 gathers the payload into groups of four values, and decodeblock
 * turns a group into bytes.
 */
#include "assetkit/core/nimbo/rfc2047.h"

#include <algorithm>
#include <cctype>

namespace assetra::nimbo {

namespace {

// The base-64 value of a character, or -1 outside the alphabet (the fill character included).
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string DecodeBase64(const std::string& text) {
    std::string decoded;
    unsigned char group[4] = {0, 0, 0, 0};
    int count = 0;
    for (unsigned char c : text) {
        if (c & 0x80) continue;
        int value = Base64Value(c);
        // The fill character is skipped as well, so the count left after the loop tells how many
        // bytes remain.
        if (value < 0) continue;
        group[count++] = static_cast<unsigned char>(value);
        if (count == 4) {
            decodeblock(group, 4, decoded);
            count = 0;
        }
    }
    // A single leftover value carries 6 bits, less than a byte, and is dropped.
    if (count > 1) decodeblock(group, count, decoded);
    return decoded;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void decodeblock(const unsigned char values[4], int n, std::string& output) {
    if (n < 2 || n > 4) return;
    // For "TWE=" the values 19, 22 and 4 arrive with n = 3: 19 * 4 + 1 = 77 and 6 * 16 + 1 = 97,
    // so "Ma" is appended.
    const unsigned char bytes[3] = {
        static_cast<unsigned char>((values[0] << 2) | (values[1] >> 4)),
        static_cast<unsigned char>(((values[1] & 0x0f) << 4) | (n > 2 ? values[2] >> 2 : 0)),
        static_cast<unsigned char>(((n > 2 ? values[2] : 0) & 0x03) << 6 | (n > 3 ? values[3] : 0)),
    };
    output.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n - 1));
}

std::string rfc2047DecodeValue(const std::string& value) {
    constexpr std::size_t kWrapper = 4;  // "=?" and "?="
    // The length test keeps out "=?=", where both markers would share one question mark, and keeps
    // size() - 2 from wrapping.
    if (value.size() < kWrapper || value.compare(0, 2, "=?") != 0 ||
        value.compare(value.size() - 2, 2, "?=") != 0) {
        return value;
    }
    std::string inner = value.substr(2, value.size() - kWrapper);
    // Serves only for matching without regard to case; the payload is cut from inner, because
    // base-64 is case-sensitive. Both are trimmed alike to stay aligned.
    std::string lower = Lower(inner);
    const std::string charset = "utf-8?";
    if (lower.compare(0, charset.size(), charset) != 0) return value;
    inner.erase(0, charset.size());
    lower.erase(0, charset.size());
    if (lower.compare(0, 2, "b?") == 0) {
        std::string decoded = DecodeBase64(inner.substr(2));
        return decoded.empty() ? value : decoded;
    }
    if (lower.compare(0, 2, "q?") == 0) return inner.substr(2);
    return value;
}

}  // namespace assetra::nimbo
