/*
 * Turns UTF-8 bytes into code points and back, and builds the text helpers on that pair. Counting,
 * trimming, case mapping and the conversions from UTF-8 step through the text with decode, which
 * moves the index forward by at least one byte, so their loops end on malformed input too.
 * Whatever is written back out as code points goes through appendUtf8. Percent encoding, the
 * prefix and suffix tests and isValidUTF8 read the bytes directly. The only shared state is the
 * locale behind the non-ASCII case and alphanumeric tables.
 */
#include "platform/foundation/strings.h"

#include <locale.h>
#include <wctype.h>

namespace ns {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i` and advances past it; malformed sequences (overlong forms,
// surrogates, values past U+10FFFF, truncated sequences) consume one byte and give U+FFFD.
char32_t decode(std::string_view s, std::size_t& i) {
    // Plain char may be signed; without the cast a byte such as 0xC3 would turn negative and miss
    // the range tests below.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length;
    char32_t cp;
    char32_t minimum;
    // The lead byte gives the length and its own payload bits, and minimum is the smallest value
    // that needs that length. For C3 A9, cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    if ((b0 & 0xE0) == 0xC0) { length = 2; cp = b0 & 0x1F; minimum = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { length = 3; cp = b0 & 0x0F; minimum = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { length = 4; cp = b0 & 0x07; minimum = 0x10000; }
    else {
        ++i;
        return kReplacement;
    }
    // This has to come before the continuation bytes are read, or a sequence cut off at the end
    // would index past the view. E2 82 alone gives two replacement characters, one for each byte.
    if (i + static_cast<std::size_t>(length) > s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < length; ++k) {
        unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // The bit patterns alone would let C0 80 through as 0; the minimum of 0x80 for two bytes
    // rejects it.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<std::size_t>(length);
    return cp;
}

// The C library's Unicode tables, independent of the process locale.
locale_t unicodeLocale() {
    // Created once, on first use, and kept for the life of the process. It is null when neither
    // spelling of the name is known; callers then leave non-ASCII characters unmapped and treat
    // them as not alphanumeric.
    static locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
        return l;
    }();
    return locale;
}

char32_t lower(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    locale_t l = unicodeLocale();
    return l ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l)) : c;
}

char32_t upper(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    locale_t l = unicodeLocale();
    return l ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l)) : c;
}

// Folding through upper then lower case makes forms like final sigma and the Kelvin sign compare equal.
char32_t folded(char32_t c) { return lower(upper(c)); }

// Scans forward only, because decode cannot step backwards. The end moves up after each kept
// character, so inner white space survives: "  a b " gives begin 2 and end 5, hence "a b". If
// everything is trimmed, begin and end meet at the text's size and the result is empty.
template <typename Keep>
std::string trimming(std::string_view text, Keep isTrimmed) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!isTrimmed(decode(text, next))) break;
        begin = next;
    }
    std::size_t end = begin;
    std::size_t i = begin;
    while (i < text.size()) {
        bool trimmed = isTrimmed(decode(text, i));
        if (!trimmed) end = i;
    }
    return std::string(text.substr(begin, end - begin));
}

// Malformed bytes do not pass through unchanged: each one is written as the three bytes of U+FFFD.
// The reserved size is only a first guess, since a mapped character may take more or fewer bytes.
template <typename Map>
std::string mapped(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) appendUtf8(out, map(decode(text, i)));
    return out;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t before = i;
        // A genuine U+FFFD in the text is three bytes long (EF BF BD), so a replacement that used
        // up just one byte marks a malformed sequence.
        if (decode(text, i) == kReplacement && i - before == 1 && static_cast<unsigned char>(text[before]) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) decode(text, i);
    return count;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) count += decode(text, i) >= 0x10000 ? 2 : 1;
    return count;
}

// Values that UTF-8 cannot carry are replaced first, so the output stays well-formed for any cp.
// U+20AC falls in the three-byte range and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u32string toUtf32(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) out += decode(text, i);
    return out;
}

std::string fromUtf32(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) appendUtf8(out, c);
    return out;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = decode(text, i);
        // Subtracting 0x10000 leaves 20 bits, split ten and ten over the pair. U+1F600 leaves
        // 0xF600, which gives D83D and DE00. The threshold is the one utf16Length uses, so its
        // count matches the length produced here.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Joins a pair only when a low surrogate really follows; a lone half goes on as it is and
        // appendUtf8 replaces it. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string droppingLastCodePoint(std::string_view text) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Remembers where the latest code point began. For "aé" it ends as 1, so both bytes of the
        // é go; a malformed last byte is dropped alone.
        last = i;
        decode(text, i);
    }
    return std::string(text.substr(0, last));
}

bool isWhitespace(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool isWhitespaceOrNewline(char32_t c) {
    return isWhitespace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isAlphanumeric(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    locale_t l = unicodeLocale();
    return l && iswalnum_l(static_cast<wint_t>(c), l);
}

std::string trimmingWhitespace(std::string_view text) { return trimming(text, isWhitespace); }
std::string trimmingWhitespaceAndNewlines(std::string_view text) { return trimming(text, isWhitespaceOrNewline); }

std::string lowercased(std::string_view text) { return mapped(text, lower); }
std::string uppercased(std::string_view text) { return mapped(text, upper); }

// Orders by the value of the folded code points, not by a language's collation: "_" (0x5F) comes
// before "A", which is folded to "a" (0x61). When one text is the start of the other, the shorter
// comes first.
int compareCaseInsensitive(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x = folded(decode(a, i));
        char32_t y = folded(decode(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// Works on bytes, so "é" becomes %C3%A9. A percent sign is encoded as well unless alsoAllowed
// lists it, so text that is already encoded gets encoded twice.
std::string addingPercentEncoding(std::string_view text, std::string_view alsoAllowed) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    alsoAllowed.find(static_cast<char>(c)) != std::string_view::npos;
        if (kept) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool hasPrefix(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool hasSuffix(std::string_view text, std::string_view suffix) {
    // The size test must come first: the unsigned subtraction would wrap for a longer suffix, and
    // substr throws for a start past the end.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace ns

namespace ns {

// Checks the bytes without decode and stops at the first malformed sequence, so no replacement
// character is involved.
bool isValidUTF8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
        unsigned char lead = byte(i);
        std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        // The shift keeps the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3 and
        // 0x07 for 4.
        char32_t value = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            value = (value << 6) | (byte(i + k) & 0x3F);
        }
        // Indexed by sequence length; entry 0 is never reached, because length 0 has already
        // returned.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace ns
