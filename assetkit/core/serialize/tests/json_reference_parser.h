/*
 * Turns a JSON text into a JsonValue tree in one pass and compares such trees, so a test has
 * something to hold a decoder's result against. Parse hands the root to Value, which picks the
 * routine for the first character it sees, and the two container routines call Value again for
 * what they hold. All of them advance one shared cursor. A failing step records its kind through
 * Fail and returns false, which its callers pass straight up to Parse.
 */
#pragma once
// A small JSON parser written for the decoder's tests, from the JSON grammar alone: recursive
// descent over the whole text, numbers through strtod, the same limit rules as the decoder (a depth
// limit n admits n + 1 levels, a list limit n admits n + 1 elements, 0 admits any) and a root that
// must be a map or a list. It answers the expected tree, or which kind of failure the text must give.

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "assetkit/core/serialize/json_value.h"

namespace json_test {

using assetra::serialize::JsonValue;

// The UTF-8 form of a code point (surrogates included, as the reader writes a lone one).
inline void AppendUtf8(std::string& s, unsigned cp) {
    // The branches give one to four bytes, the first carrying the top bits and the others six bits
    // each. U+20AC takes the third branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C make E2 82 AC.
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
}

// A syntax error also stands for a scalar root, text left over after the root and a number too
// large for a double.
enum class Outcome { kDecoded, kSyntaxError, kDepthLimit, kListLimit };

// Good for one Parse: the cursor starts at 0 and is not rewound. It never passes the end of the
// text, which the compare calls rely on, since std::string::compare throws for a start beyond the
// size.
class ReferenceParser {
public:
    ReferenceParser(std::string text, unsigned depthLimit, unsigned listLimit)
        : mText(std::move(text)), mDepthLimit(depthLimit), mListLimit(listLimit) {}

    // The tree in `out` is complete only when the answer is kDecoded; after a failure it may hold
    // the part read so far.
    Outcome Parse(JsonValue& out) {
        SkipSpace();
        if (Peek() != '[' && Peek() != '{') return Outcome::kSyntaxError;
        if (!Value(out, 0)) return mFailure;
        SkipSpace();
        return mPos == mText.size() ? Outcome::kDecoded : Outcome::kSyntaxError;
    }

private:
    // The '\0' for the end of the text matches no character the grammar accepts, so a text that
    // stops early falls into the syntax error branches without a separate end check.
    char Peek() const { return mPos < mText.size() ? mText[mPos] : '\0'; }
    bool Fail(Outcome outcome) {
        mFailure = outcome;
        return false;
    }
    void SkipSpace() {
        while (mPos < mText.size() &&
               (mText[mPos] == ' ' || mText[mPos] == '\t' || mText[mPos] == '\n' || mText[mPos] == '\r'))
            ++mPos;
    }
    // Moves the cursor only on a match. What follows the word is left to the caller: in [truex]
    // the word is taken and Array then fails on the x.
    bool Literal(const char* word) {
        std::string w(word);
        if (mText.compare(mPos, w.size(), w) != 0) return false;
        mPos += w.size();
        return true;
    }

    // `open` is the number of containers around the value.
    bool Value(JsonValue& out, std::size_t open) {
        SkipSpace();
        char c = Peek();
        if (c == '{' || c == '[') {
            // With a limit of 1, the inner list of [[1]] has open 1 and passes, while the
            // innermost of [[[1]]] has open 2 and fails before its contents are read.
            if (open > 0 && mDepthLimit != 0 && open > mDepthLimit) return Fail(Outcome::kDepthLimit);
            return c == '{' ? Object(out, open + 1) : Array(out, open + 1);
        }
        if (c == '"') {
            std::string s;
            if (!String(s)) return false;
            out = JsonValue(s);
            return true;
        }
        if (Literal("true")) return out = JsonValue(true), true;
        if (Literal("false")) return out = JsonValue(false), true;
        if (Literal("null")) return out = JsonValue(), true;
        // Whatever is left must be a number, so a stray character such as the ] in [1,] ends as a
        // syntax error in Number.
        return Number(out);
    }

    bool Object(JsonValue& out, std::size_t open) {
        out = JsonValue(JsonValue::kMap);
        ++mPos;
        SkipSpace();
        if (Peek() == '}') return ++mPos, true;
        while (true) {
            SkipSpace();
            // Reached again after a comma, so {"a":1,} fails here on the closing brace.
            if (Peek() != '"') return Fail(Outcome::kSyntaxError);
            std::string name;
            if (!String(name)) return false;
            SkipSpace();
            if (Peek() != ':') return Fail(Outcome::kSyntaxError);
            ++mPos;
            JsonValue member;
            if (!Value(member, open)) return false;
            // A repeated name overwrites the earlier member, so the last one wins.
            out.GetMap()[name] = std::move(member);
            SkipSpace();
            if (Peek() == ',') {
                ++mPos;
                continue;
            }
            if (Peek() == '}') return ++mPos, true;
            return Fail(Outcome::kSyntaxError);
        }
    }

    bool Array(JsonValue& out, std::size_t open) {
        out = JsonValue(JsonValue::kList);
        ++mPos;
        SkipSpace();
        if (Peek() == ']') return ++mPos, true;
        while (true) {
            SkipSpace();
            // The limit is checked as an element arrives, before the element's own contents.
            bool full = mListLimit != 0 && out.GetList().size() > mListLimit;
            char c = Peek();
            // A container past the limit fails at its bracket, whatever is inside. A scalar is
            // read first, so a malformed one gives a syntax error instead. With a limit of 2,
            // `full` becomes true once three elements are stored, and the fourth fails.
            if (full && (c == '{' || c == '[')) return Fail(Outcome::kListLimit);
            JsonValue element;
            if (!Value(element, open)) return false;
            if (full) return Fail(Outcome::kListLimit);
            out.GetList().push_back(std::move(element));
            SkipSpace();
            if (Peek() == ',') {
                ++mPos;
                continue;
            }
            if (Peek() == ']') return ++mPos, true;
            return Fail(Outcome::kSyntaxError);
        }
    }

    // Reads four digits, most significant first: 00e9 gives 0, 0, 0xE, 0xE9. A failure may leave
    // the cursor partway, which is harmless because the callers give up at once.
    bool Hex4(unsigned& value) {
        if (mPos + 4 > mText.size()) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = mText[mPos++];
            value <<= 4;
            if (c >= '0' && c <= '9') value |= c - '0';
            else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
            else return false;
        }
        return true;
    }

    bool String(std::string& s) {
        ++mPos;  // the opening quote
        while (true) {
            if (mPos >= mText.size()) return Fail(Outcome::kSyntaxError);
            // Unsigned, because with a signed char the bytes from 0x80 up would be negative and be
            // refused as control characters below.
            unsigned char c = static_cast<unsigned char>(mText[mPos++]);
            if (c == '"') return true;
            if (c < 0x20) return Fail(Outcome::kSyntaxError);
            if (c != '\\') {
                s += char(c);
                continue;
            }
            if (mPos >= mText.size()) return Fail(Outcome::kSyntaxError);
            char e = mText[mPos++];
            switch (e) {
            case '"': s += '"'; break;
            case '\\': s += '\\'; break;
            case '/': s += '/'; break;
            case 'b': s += '\b'; break;
            case 'f': s += '\f'; break;
            case 'n': s += '\n'; break;
            case 'r': s += '\r'; break;
            case 't': s += '\t'; break;
            case 'u': {
                unsigned cp = 0;
                if (!Hex4(cp)) return Fail(Outcome::kSyntaxError);
                // A high surrogate must be followed at once by an escaped low one. A low one on
                // its own skips this block and is written as three bytes, DC00 as ED B0 80.
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low = 0;
                    if (mText.compare(mPos, 2, "\\u") != 0) return Fail(Outcome::kSyntaxError);
                    mPos += 2;
                    if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return Fail(Outcome::kSyntaxError);
                    // Each half gives ten bits: D83D DE00 is 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(s, cp);
                break;
            }
            default:
                return Fail(Outcome::kSyntaxError);
            }
        }
    }

    bool Digits() {
        std::size_t start = mPos;
        while (mPos < mText.size() && mText[mPos] >= '0' && mText[mPos] <= '9') ++mPos;
        return mPos > start;
    }

    bool Number(JsonValue& out) {
        std::size_t start = mPos;
        if (Peek() == '-') ++mPos;
        // A leading zero stands alone: in [01] the token is 0, and Array then fails on the 1.
        if (Peek() == '0') {
            ++mPos;
        } else if (!Digits()) {
            return Fail(Outcome::kSyntaxError);
        }
        if (Peek() == '.') {
            ++mPos;
            if (!Digits()) return Fail(Outcome::kSyntaxError);
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++mPos;
            if (Peek() == '+' || Peek() == '-') ++mPos;
            if (!Digits()) return Fail(Outcome::kSyntaxError);
        }
        std::string token = mText.substr(start, mPos - start);
        double value = std::strtod(token.c_str(), nullptr);
        // strtod gives infinity for a number such as 1e999, which the grammar allows but a double
        // cannot hold. One too small, rounded towards zero, is kept.
        if (std::isinf(value)) return Fail(Outcome::kSyntaxError);
        out = JsonValue(value);
        return true;
    }

    std::string mText;
    std::size_t mPos = 0;
    unsigned mDepthLimit;
    unsigned mListLimit;
    Outcome mFailure = Outcome::kSyntaxError;
};

// Structural equality; numbers must be the same double.
inline bool SameValue(const JsonValue& a, const JsonValue& b) {
    if (a.GetType() != b.GetType()) return false;
    switch (a.GetType()) {
    case JsonValue::kMap: {
        const auto& ma = a.GetMap();
        const auto& mb = b.GetMap();
        if (ma.size() != mb.size()) return false;
        // Equal sizes keep ib from passing its end. Walking in step relies on both maps listing
        // equal names in the same order.
        for (auto ia = ma.begin(), ib = mb.begin(); ia != ma.end(); ++ia, ++ib)
            if (ia->first != ib->first || !SameValue(ia->second, ib->second)) return false;
        return true;
    }
    case JsonValue::kList: {
        const auto& la = a.GetList();
        const auto& lb = b.GetList();
        if (la.size() != lb.size()) return false;
        for (std::size_t i = 0; i < la.size(); ++i)
            if (!SameValue(la[i], lb[i])) return false;
        return true;
    }
    case JsonValue::kString: return a.GetString() == b.GetString();
    // No tolerance is applied; == does hold 0.0 and -0.0 equal.
    case JsonValue::kNumber: return a.GetNumber() == b.GetNumber();
    case JsonValue::kBool: return a.GetBool() == b.GetBool();
    case JsonValue::kNull: return true;
    }
    return false;
}

}  // namespace json_test
