/*
 * Reads a table of key and value strings from raw file bytes. The bytes first become UTF-8 text,
 * then a parser with a single forward cursor reads entry after entry into the table. Its methods
 * report trouble by filling the failure text and returning an empty result, which each caller
 * passes straight up. The entry point turns that text into an error object, and the entries read
 * so far are dropped.
 */
#include "platform/foundation/strings_file.h"

#include <cstring>

#include "platform/foundation/property_list.h"
#include "platform/foundation/strings.h"

namespace ns {

namespace {

// Text of the file as UTF-8, whatever encoding its byte-order mark announces.
std::string decodeText(const Data& bytes) {
    // Both byte orders are told apart by the mark alone. FF FE 41 00 and FE FF 00 41 both give
    // "A".
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        bool little = bytes[0] == 0xFF;
        std::u16string units;
        // Starts behind the mark and takes whole pairs, so an odd last byte is left out.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            units += static_cast<char16_t>(little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1]);
        }
        return fromUtf16(units);
    }
    // The mark has to go, or it would sit in front of the first key, where the parser expects a
    // quote or a bare word.
    std::size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    return std::string(bytes.begin() + static_cast<long>(skip), bytes.end());
}

// Holds its own copy of the text and a cursor that never moves back, so one object serves one
// parse.
class Parser {
public:
    explicit Parser(std::string text) : s_(std::move(text)) {}

    std::optional<StringTable> parse(std::string& failure) {
        StringTable table;
        for (;;) {
            if (!skipSpaceAndComments(failure)) return std::nullopt;
            // The end of the text is a valid finish only here, between entries; an empty file
            // therefore gives an empty table, not a failure.
            if (i_ >= s_.size()) return table;
            auto key = token(failure);
            if (!key) return std::nullopt;
            if (!skipSpaceAndComments(failure)) return std::nullopt;
            std::string value = *key;  // "key"; alone maps the key to itself
            if (peek() == '=') {
                ++i_;
                if (!skipSpaceAndComments(failure)) return std::nullopt;
                auto read = token(failure);
                if (!read) return std::nullopt;
                value = std::move(*read);
                if (!skipSpaceAndComments(failure)) return std::nullopt;
            }
            // At the end of the text peek gives a null character, so a last entry without its
            // semicolon fails here too.
            if (peek() != ';') {
                failure = "missing \";\" at line " + std::to_string(line());
                return std::nullopt;
            }
            ++i_;
            // A key that appears twice keeps its later value.
            table[*key] = std::move(value);
        }
    }

private:
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }

    // Counts from the start of the text on each call, which spares the parser from tracking lines
    // as the cursor moves.
    int line() const {
        int n = 1;
        for (std::size_t k = 0; k < i_ && k < s_.size(); ++k) n += s_[k] == '\n';
        return n;
    }

    bool skipSpaceAndComments(std::string& failure) {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++i_;
            } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
                auto end = s_.find("*/", i_ + 2);
                if (end == std::string::npos) {
                    failure = "unterminated comment at line " + std::to_string(line());
                    return false;
                }
                i_ = end + 2;
            } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
                auto end = s_.find('\n', i_);
                i_ = end == std::string::npos ? s_.size() : end + 1;
            } else {
                break;
            }
        }
        return true;
    }

    static bool isBareChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::strchr("_$+/:.-", c) != nullptr;
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Reads a key or a value, either quoted or as a bare word such as name in name = "x";. A bare
    // word of no characters is a failure, which is how a stray "=" or ";" in place of a key is
    // caught.
    std::optional<std::string> token(std::string& failure) {
        if (peek() == '"') return quoted(failure);
        std::size_t start = i_;
        while (i_ < s_.size() && isBareChar(s_[i_])) ++i_;
        if (i_ == start) {
            failure = "unexpected character at line " + std::to_string(line());
            return std::nullopt;
        }
        return s_.substr(start, i_ - start);
    }

    std::optional<std::string> quoted(std::string& failure) {
        // Taken before reading on, because at the failure below the cursor is at the end of the
        // text, far from the opening quote.
        const int startLine = line();
        ++i_;
        std::string out;
        std::u16string pendingUnits;  // \U escapes may spell a surrogate pair
        // Runs before any other character is added, which keeps the order. Units wait here because
        // \Ud83d\Ude00 must reach fromUtf16 together to become U+1F600; one at a time they would
        // give two U+FFFD.
        auto flushUnits = [&] {
            if (!pendingUnits.empty()) out += fromUtf16(pendingUnits);
            pendingUnits.clear();
        };
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"') {
                flushUnits();
                return out;
            }
            if (c != '\\') {
                flushUnits();
                out += c;
                continue;
            }
            // A backslash as the very last character leaves the string open, so it ends in the
            // unterminated failure.
            if (i_ >= s_.size()) break;
            char e = s_[i_++];
            if (e == 'U' || e == 'u') {
                int value = 0;
                int digits = 0;
                // Takes one to four hex digits and stops at the first other character; the largest
                // value, 0xFFFF, just fits a UTF-16 unit.
                while (digits < 4 && i_ < s_.size() && hexValue(s_[i_]) >= 0) {
                    value = value * 16 + hexValue(s_[i_++]);
                    ++digits;
                }
                if (digits == 0) {
                    failure = "bad \\U escape at line " + std::to_string(line());
                    return std::nullopt;
                }
                pendingUnits += static_cast<char16_t>(value);
                continue;
            }
            flushUnits();
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                // At most two digits follow the first. The number is a code point, not a raw byte:
                // \351 is 3*64 + 5*8 + 1 = 233, written as C3 A9.
                for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++k) value = value * 8 + (s_[i_++] - '0');
                appendUtf8(out, static_cast<char32_t>(value));
                continue;
            }
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            default: out += e;  // \" \\ \' and any other character stand for themselves
            }
        }
        failure = "unterminated string starting at line " + std::to_string(startLine);
        return std::nullopt;
    }

    std::string s_;
    std::size_t i_ = 0;
};

}  // namespace

// The error is written only on failure and only when the caller passed a place for it.
std::optional<StringTable> parseStringsFile(const Data& bytes, ErrorPtr* error) {
    Parser parser(decodeText(bytes));
    std::string failure;
    auto table = parser.parse(failure);
    if (!table && error) {
        Dictionary info;
        info[NSLocalizedDescriptionKey] = "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
        info[NSLocalizedFailureReasonErrorKey] = failure;
        *error = Error::make(NSCocoaErrorDomain, NSPropertyListReadCorruptError, std::move(info));
    }
    return table;
}

}  // namespace ns
