#pragma once
// Text helpers for UTF-8 std::string. Where the application counts characters, compares without
// regard to case or trims, it works on Unicode code points, never on bytes. Bytes that are not valid
// UTF-8 count as one replacement character (U+FFFD) each, so no helper ever fails on bad text.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/foundation/format.h"

namespace ns {

bool isValidUtf8(std::string_view text);

// Code points, and UTF-16 code units (a character outside the basic plane counts two), as the
// platform's string length counts them.
std::size_t codePointCount(std::string_view text);
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF), as the
// platform asks before it makes a string of data.
bool isValidUTF8(std::string_view bytes);
std::size_t utf16Length(std::string_view text);

std::u32string toUtf32(std::string_view text);
std::string fromUtf32(std::u32string_view text);
std::u16string toUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view text);
void appendUtf8(std::string& out, char32_t codePoint);

// The text without its last code point (never splitting a character); "" stays "".
std::string droppingLastCodePoint(std::string_view text);

// The platform's character sets: white space is tab and the space separators; white space and
// newlines adds U+000A to U+000D, U+0085 and the line and paragraph separators.
bool isWhitespace(char32_t c);
bool isWhitespaceOrNewline(char32_t c);
// Letters and digits of any script.
bool isAlphanumeric(char32_t c);

std::string trimmingWhitespace(std::string_view text);
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// Simple (one-to-one) Unicode case mapping.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
// Negative, zero or positive as a is ordered before, like or after b, comparing case-folded code points.
int compareCaseInsensitive(std::string_view a, std::string_view b);
inline bool equalsCaseInsensitive(std::string_view a, std::string_view b) { return compareCaseInsensitive(a, b) == 0; }

// Unicode normalisation form C (canonical composition), so that a text typed composed ("é") and one typed
// decomposed ("e" + U+0301) become the same bytes. Text that is not valid UTF-8 comes back unchanged.
std::string precomposedStringWithCanonicalMapping(std::string_view text);

// Every byte other than an ASCII letter, a digit or one of `alsoAllowed` as %XX (upper-case hex), as URLs
// and file names built from outside text want them.
std::string addingPercentEncoding(std::string_view text, std::string_view alsoAllowed);

bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);

}  // namespace ns
