/*
 * Decoding is tested in two ways: fixed tables pin messages, positions, limits and number edges,
 * and a generator feeds thousands of documents to both JsonDecode and ReferenceParser and compares
 * the results. Decode wraps a text in a stream and returns flag, tree and error together.
 * DocumentMaker builds valid JSON recursively and can then damage it by one edit. A single random
 * engine drives its choices, so adding or moving a draw changes every document that follows.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "assetkit/core/serialize/json_decode.h"
#include "assetkit/core/serialize/tests/json_reference_parser.h"

namespace {

using assetra::serialize::Find;
using assetra::serialize::JsonDecode;
using assetra::serialize::JsonParseError;
using assetra::serialize::JsonValue;
using json_test::AppendUtf8;
using json_test::Outcome;
using json_test::ReferenceParser;
using json_test::SameValue;

// These must match the what() texts of the handler's two limit exceptions word for word, as the
// message is how the tests tell a limit failure from a syntax error.
constexpr const char* kDepthText = "The number of nested objects has exceeded the limit.";
constexpr const char* kListText = "The number of objects in the array has exceeded the limit.";

struct Decoded {
    bool ok = false;
    JsonValue value;
    JsonParseError error;
};

// The stream starts at 0, so an error position is also an index into the text. The error is
// meaningful only when ok is false.
Decoded Decode(const std::string& text, unsigned depthLimit = 0, unsigned listLimit = 0) {
    Decoded d;
    std::istringstream stream(text);
    d.ok = JsonDecode(d.value, stream, d.error, depthLimit, listLimit);
    return d;
}

TEST(JsonDecodeTest, NumbersOfAListAllBecomeDoubles) {
    Decoded d = Decode("[1, 2.5, -3]");
    // A fatal assertion, because GetList would throw on the value of a failed decode and hide the
    // parser's message.
    ASSERT_TRUE(d.ok) << d.error.message;
    const JsonValue::List& list = d.value.GetList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].GetNumber(), 1.0);
    EXPECT_EQ(list[1].GetNumber(), 2.5);
    EXPECT_EQ(list[2].GetNumber(), -3.0);
}

TEST(JsonDecodeTest, DocumentsThatAreNotOneMapOrListFailWithAMessageAndPosition) {
    struct Case {
        const char* text;
        const char* message;
    };
    // A null message means that only failure and some non-empty text are required, leaving the
    // wording to the reader. The rows cover scalar roots, empty input, trailing values, broken
    // structure, bad escapes, lone surrogates, a raw control character and an overflowing number.
    const Case cases[] = {
        {"42", "The document root must be either object or array."},
        {"\"text\"", "The document root must be either object or array."},
        {"", "The document is empty."},
        {" \n\t ", "The document is empty."},
        {"[1] [2]", "The document root must not be followed by other values."},
        {"{\"a\":1} x", "The document root must not be followed by other values."},
        {"[1,]", nullptr},
        {"{\"a\" 1}", nullptr},
        {"[\"\\x\"]", nullptr},
        {"[\"\\uD800\"]", nullptr},
        {"[\"\\uD800\\u0041\"]", nullptr},
        {"[\"a\x01\"]", nullptr},
        {"[1e400]", nullptr},
        {"[01]", nullptr},
        {"[tru]", nullptr},
        {"{\"a\":", nullptr},
    };
    for (const Case& c : cases) {
        Decoded d = Decode(c.text);
        EXPECT_FALSE(d.ok) << c.text;
        if (c.message) {
            EXPECT_EQ(d.error.message, c.message) << c.text;
        }
        EXPECT_FALSE(d.error.message.empty()) << c.text;
        // An error at the end of the input may point one past the last character, so a position
        // equal to the size is allowed.
        EXPECT_LE(static_cast<std::size_t>(std::streamoff(d.error.position)), std::string(c.text).size()) << c.text;
    }
}

TEST(JsonDecodeTest, LimitsAdmitOneMoreThanTheirValueAndZeroAdmitsAnything) {
    struct Case {
        const char* text;
        unsigned depth;
        unsigned list;
        const char* message;  // null: decodes
        std::streamoff position;
    };
    // Positions count the characters consumed when the limit broke. A bracket is reported before
    // it is consumed, so [[[1]]] gives 2, the index of the third bracket. A number is read whole
    // first, so [1,2,3,4] gives 8, just after the 4. In the row with 16 the fourth element is
    // itself a list, and the list limit refuses it before its depth is looked at.
    const Case cases[] = {
        {"[[1]]", 1, 0, nullptr, 0},
        {"[[[1]]]", 1, 0, kDepthText, 2},
        {"{\"a\":{\"b\":[]}}", 1, 0, kDepthText, 10},
        {"[1,2,3]", 0, 2, nullptr, 0},
        {"[1,2,3,4]", 0, 2, kListText, 8},
        {"[[1,2,3],[1,2,3,[]]]", 0, 2, kListText, 16},
        {"{\"a\":1,\"b\":2,\"c\":3,\"d\":4}", 1, 1, nullptr, 0},  // members of a map are never limited
        {"[[[[[[[[1,2,3,4,5,6,7,8,9]]]]]]]]", 0, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        Decoded d = Decode(c.text, c.depth, c.list);
        if (!c.message) {
            EXPECT_TRUE(d.ok) << c.text << ": " << d.error.message;
            continue;
        }
        EXPECT_FALSE(d.ok) << c.text;
        EXPECT_EQ(d.error.message, c.message) << c.text;
        EXPECT_EQ(std::streamoff(d.error.position), c.position) << c.text;
    }
}

TEST(JsonDecodeTest, ALimitFailureAtALaterStreamPositionReportsThatPosition) {
    std::istringstream stream("skip[1,2,3,4]");
    // The adaptor counts from 0 wherever the stream stands, so the decoder adds the starting
    // position for a limit failure: 4 skipped plus 8 consumed is 12.
    stream.seekg(4);
    JsonValue value;
    JsonParseError error;
    EXPECT_FALSE(JsonDecode(value, stream, error, 0, 2));
    EXPECT_EQ(std::streamoff(error.position), 12);
    EXPECT_EQ(error.message, kListText);
}

TEST(JsonDecodeTest, MembersKeepTheirLastValueAndAnEmptyNameIsAName) {
    Decoded d = Decode(R"({"a": 1, "b": [true, null], "a": "last", "": "empty", "c": {"": 2}})");
    ASSERT_TRUE(d.ok) << d.error.message;
    const JsonValue& v = d.value;
    // Five pairs make four members, because the second "a" replaces the first, even though its
    // value is of another type.
    EXPECT_EQ(v.GetMap().size(), 4u);
    EXPECT_EQ(Find(v, "a")->second.GetString(), "last");
    EXPECT_EQ(Find(v, "")->second.GetString(), "empty");
    EXPECT_EQ(Find(Find(v, "c")->second, "")->second.GetNumber(), 2.0);
    EXPECT_TRUE(Find(v, "b")->second.GetList()[0].GetBool());
    EXPECT_EQ(Find(v, "b")->second.GetList()[1].GetType(), JsonValue::kNull);
}

TEST(JsonDecodeTest, EscapesAndSurrogatePairsBecomeUtf8) {
    // The raw literal keeps the backslashes, so it is the decoder and not the C++ compiler that
    // resolves the escapes. The last string has no escapes and its UTF-8 bytes must come through
    // unchanged.
    Decoded d = Decode(R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20AC", "\ud83d\ude00", "caf\u00C3", "raw é €"])");
    ASSERT_TRUE(d.ok) << d.error.message;
    const JsonValue::List& list = d.value.GetList();
    EXPECT_EQ(list[0].GetString(), "\"\\/\b\f\n\r\t");
    EXPECT_EQ(list[1].GetString(), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(list[2].GetString(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(list[3].GetString(), "caf\xC3\x83");
    EXPECT_EQ(list[4].GetString(), "raw \xC3\xA9 \xE2\x82\xAC");
}

TEST(JsonDecodeTest, NumbersAtTheEdgesReadAsTheNearestDouble) {
    // The tokens sit where conversions tend to slip. 9007199254740993 is 2^53 + 1, halfway between
    // two doubles, and must round to the even one, 9007199254740992. 1.7976931348623158e308 still
    // rounds down to the largest double, while 1e-400 underflows to 0 and is no error.
    const char* tokens[] = {"0", "-0", "-0.0", "1e308", "1.7976931348623157e308", "2.2250738585072014e-308",
                            "2.225073858507201e-308", "4.9e-324", "5e-324", "1e-400", "9007199254740993",
                            "18446744073709551615", "18446744073709551616", "-9223372036854775808",
                            "-9223372036854775809", "123456789012345678901234567890", "0.1", "1E+2", "1e-2",
                            "2147483647", "-2147483648", "4294967295", "4294967296", "0.30000000000000004",
                            "1.0000000000000002", "3.14159265358979323846264338327950288419716939937510",
                            "0.000000000000000000000000000000000000001", "7.2057594037927933e16",
                            "1.7976931348623158e308"};
    for (const char* token : tokens) {
        Decoded d = Decode(std::string("[") + token + "]");
        ASSERT_TRUE(d.ok) << token << ": " << d.error.message;
        // The C library's own conversion is the yardstick, compared for exact equality and not
        // within a tolerance.
        EXPECT_EQ(d.value.GetList()[0].GetNumber(), std::strtod(token, nullptr)) << token;
    }
    // Past the largest double the reader may give infinity (or worse); the decoder refuses them all.
    for (const char* tooBig : {"1e309", "-1e309", "2e308", "81e308", "-1.8e308", "1797693134862315807937289714053034150799341327100378269361737789804449682927647509466490179775872070963302864166928879109465555478519404026306574886715058206819089020007083836762738548458177115317644757302700698555713669596228429148198608349364752927190741684443655107043427115596995080930428801779041744977920.0"}) {
        Decoded d = Decode(std::string("[") + tooBig + "]");
        EXPECT_FALSE(d.ok) << tooBig;
        // This text comes from the handler's kNumberTooBig stop, not from the reader's own result
        // code, which would only say that the handler ended the parse.
        EXPECT_EQ(d.error.message, "Number too big to be stored in double.") << tooBig;
    }
}

// A reply a million levels deep, unbalanced or balanced, is handled without exhausting the stack.
TEST(JsonDecodeTest, AMillionLevelsOfNestingFailOrDecodeCleanly) {
    constexpr std::size_t kDepth = 1000000;
    Decoded open = Decode(std::string(kDepth, '['));
    EXPECT_FALSE(open.ok);
    EXPECT_FALSE(open.error.message.empty());
    // All the brackets are accepted and the failure comes at the end of the input, so the position
    // equals the length.
    EXPECT_EQ(std::streamoff(open.error.position), static_cast<std::streamoff>(kDepth));

    std::string balanced = std::string(kDepth, '[') + std::string(kDepth, ']');
    // This also exercises teardown: when the result is destroyed, Clear has to take apart a
    // million nested lists without recursing.
    Decoded deep = Decode(balanced);
    EXPECT_TRUE(deep.ok) << deep.error.message;
    Decoded limited = Decode(balanced, 500, 0);
    EXPECT_FALSE(limited.ok);
    EXPECT_EQ(limited.error.message, kDepthText);
    // A limit of 500 admits 501 levels, so the bracket at index 501 is the first one refused.
    EXPECT_EQ(std::streamoff(limited.error.position), 501);
}

// --- Random documents against the reference parser -------------------------------------------------

class DocumentMaker {
public:
    // A fixed seed repeats the same run with a given standard library. The distributions'
    // algorithms are not set by the C++ standard, so another library may produce other documents.
    explicit DocumentMaker(std::uint64_t seed) : mRandom(seed) {}

    std::string Document() {
        std::string out;
        Space(out);
        Container(out, 0, Pick(2) == 0);
        Space(out);
        return out;
    }

    // Breaks a document in one of the ways replies get broken.
    std::string Mutated(std::string text) {
        static const std::string kNoise = "[]{}\",:\\0123456789-+.eEtfnul \t\x01\x7f";
        // Pick needs at least one choice, so an empty text has to leave here.
        if (text.empty()) return text;
        std::size_t at = Pick(text.size());
        switch (Pick(4)) {
        case 0: text.erase(at, 1); break;
        case 1: text.insert(at, 1, kNoise[Pick(kNoise.size())]); break;
        // Cuts the text off at a random point; at 0 nothing is left and the empty document is
        // tested.
        case 2: text.resize(at); break;
        default: text[at] = kNoise[Pick(kNoise.size())]; break;
        }
        // The result may still be valid JSON, for instance when one digit replaces another, so the
        // caller must not assume that it fails.
        return text;
    }

    // Gives 0 to n - 1. n must be at least 1: for 0 the upper bound would wrap round to the
    // largest size_t.
    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(mRandom); }

private:
    void Space(std::string& out) {
        static const char kSpace[] = {' ', '\t', '\n', '\r'};
        // Two times in three there is no space at all; otherwise 0 to 2 characters are added.
        for (std::size_t n = Pick(3) == 0 ? Pick(3) : 0; n > 0; --n) out += kSpace[Pick(4)];
    }

    void Container(std::string& out, int depth, bool map) {
        out += map ? '{' : '[';
        // Below depth 8 a container holds at most one child, which keeps the size of a document in
        // check.
        std::size_t count = depth > 8 ? Pick(2) : Pick(6);
        for (std::size_t i = 0; i < count; ++i) {
            if (i) out += ',';
            Space(out);
            if (map) {
                String(out, true);
                Space(out);
                out += ':';
                Space(out);
            }
            Value(out, depth + 1);
            Space(out);
        }
        out += map ? '}' : ']';
    }

    void Value(std::string& out, int depth) {
        // Kinds 6 to 8 are containers, and from depth 12 on they are out of the draw. The root is
        // at depth 0, so at most 12 containers nest and the recursion ends.
        std::size_t kind = Pick(depth < 12 ? 9 : 6);
        switch (kind) {
        case 0: out += "true"; break;
        case 1: out += "false"; break;
        case 2: out += "null"; break;
        case 3:
        case 4: Number(out); break;
        case 5: String(out, false); break;
        case 6:
        case 7: Container(out, depth, false); break;
        default: Container(out, depth, true); break;
        }
    }

    void Number(std::string& out) {
        // The list mixes tokens that fit with some that overflow, such as 1e309 and -81e308, so an
        // undamaged document can also be one that must be refused.
        static const char* kEdges[] = {"0", "-0", "-0.0", "1e308", "4.9e-324", "2.2250738585072014e-308",
                                       "9007199254740993", "18446744073709551615", "-9223372036854775809",
                                       "123456789012345678901234567890", "1E+2", "1e-400", "0.1", "1e309",
                                       "2e308", "-81e308", "1.7976931348623158e308"};
        char buffer[64];
        switch (Pick(4)) {
        case 0:
            out += kEdges[Pick(std::size(kEdges))];
            return;
        case 1: {  // an integer of any length up to 25 digits
            if (Pick(2)) out += '-';
            std::size_t digits = 1 + Pick(25);
            // The first digit is never 0, because JSON forbids leading zeros.
            out += char('1' + Pick(9));
            for (std::size_t i = 1; i < digits; ++i) out += char('0' + Pick(10));
            return;
        }
        case 2: {  // any double, written to round-trip
            std::uint64_t bits = mRandom();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            // Random bits can form an infinity or a NaN, which JSON has no way to write, so a
            // plain number takes their place.
            if (!std::isfinite(value)) value = 1.5;
            // Seventeen significant digits are enough to bring back the exact double.
            std::snprintf(buffer, sizeof buffer, "%.17g", value);
            out += buffer;
            return;
        }
        default:
            std::snprintf(buffer, sizeof buffer, "%.*f", int(Pick(6)),
                          std::uniform_real_distribution<double>(-1e6, 1e6)(mRandom));
            out += buffer;
            return;
        }
    }

    // Takes one UTF-16 unit, at most 0xFFFF. Six characters and the terminator then fit into the
    // buffer.
    static void Hex(std::string& out, unsigned value, bool upper) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, upper ? "\\u%04X" : "\\u%04x", value);
        out += buffer;
    }

    void String(std::string& out, bool name) {
        out += '"';
        // Names come from a few short ones, so that maps get duplicates (and the empty name).
        std::size_t length = name ? Pick(3) : Pick(12);
        for (std::size_t i = 0; i < length; ++i) {
            unsigned cp = 0;
            switch (Pick(name ? 1 : 6)) {
            case 0: cp = 'a' + Pick(name ? 2 : 26); break;
            case 1: cp = " \"\\/\b\f\n\r\t"[Pick(9)]; break;
            case 2: cp = Pick(0x20); break;
            // This range and the next leave out 0xD800 to 0xDFFF, the surrogates, which are not
            // characters on their own and would make the string invalid.
            case 3: cp = 0x80 + Pick(0xD800 - 0x80); break;
            case 4: cp = 0xE000 + Pick(0x10000 - 0xE000); break;
            default: cp = 0x10000 + Pick(0x100000); break;
            }
            // Control characters, quotes and backslashes may not stand raw in a JSON string;
            // anything else is escaped about one time in three.
            bool escape = cp < 0x20 || cp == '"' || cp == '\\' || Pick(3) == 0;
            if (!escape) {
                AppendUtf8(out, cp);
            } else if (cp >= 0x10000) {
                // Above 0xFFFF an escape needs a surrogate pair. For 0x1F600, v is 0xF600: its
                // upper bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
                unsigned v = cp - 0x10000;
                Hex(out, 0xD800 + (v >> 10), Pick(2));
                Hex(out, 0xDC00 + (v & 0x3FF), Pick(2));
            } else if (cp == '\n' && Pick(2)) {
                out += "\\n";
            } else if (cp == '"' || cp == '\\' || cp == '/') {
                out += '\\';
                out += char(cp);
            } else {
                Hex(out, cp, Pick(2));
            }
        }
        out += '"';
    }

    std::mt19937_64 mRandom;
};

TEST(JsonDecodeTest, RandomDocumentsDecodeAsTheReferenceParserReadsThem) {
    DocumentMaker maker(20261217);
    // Zero is listed twice in both tables, so that unlimited runs come up more often than any
    // single limit.
    const unsigned kDepthLimits[] = {0, 0, 1, 2, 3, 6};
    const unsigned kListLimits[] = {0, 0, 1, 2, 4};
    int decoded = 0;
    int failures[4] = {};
    for (int round = 0; round < 4000; ++round) {
        std::string text = maker.Document();
        // Even rounds keep the document intact and odd rounds damage it.
        if (round % 2) text = maker.Mutated(text);
        unsigned depthLimit = kDepthLimits[maker.Pick(std::size(kDepthLimits))];
        unsigned listLimit = kListLimits[maker.Pick(std::size(kListLimits))];

        JsonValue expected;
        // Both parsers get the same text and limits, so they must also agree on which comes first,
        // a syntax error or a broken limit.
        Outcome outcome = ReferenceParser(text, depthLimit, listLimit).Parse(expected);
        Decoded d = Decode(text, depthLimit, listLimit);
        SCOPED_TRACE("depth limit " + std::to_string(depthLimit) + ", list limit " + std::to_string(listLimit) +
                     ": " + text);
        switch (outcome) {
        case Outcome::kDecoded:
            ++decoded;
            ASSERT_TRUE(d.ok) << d.error.message;
            // Asserted fatally, so the first mismatch ends the run with its text and limits in the
            // trace.
            ASSERT_TRUE(SameValue(d.value, expected));
            break;
        case Outcome::kSyntaxError:
            ASSERT_FALSE(d.ok);
            // A document that breaks before reaching a limit must not be reported as a limit
            // failure.
            EXPECT_NE(d.error.message, kDepthText);
            EXPECT_NE(d.error.message, kListText);
            EXPECT_FALSE(d.error.message.empty());
            EXPECT_LE(static_cast<std::size_t>(std::streamoff(d.error.position)), text.size());
            break;
        case Outcome::kDepthLimit:
            ASSERT_FALSE(d.ok);
            EXPECT_EQ(d.error.message, kDepthText);
            break;
        case Outcome::kListLimit:
            ASSERT_FALSE(d.ok);
            EXPECT_EQ(d.error.message, kListText);
            break;
        }
        // The outcome is used as an index, so the values of Outcome have to stay within 0 to 3.
        ++failures[int(outcome)];
    }
    // The mix exercised every outcome.
    EXPECT_GT(decoded, 800);
    // Guards the generator itself: if a change made one kind of failure rare, the comparisons
    // above would still pass while testing little. Index 0 is left out because successes have
    // their own count.
    for (int kind = 1; kind < 4; ++kind) EXPECT_GT(failures[kind], 50) << kind;
}

}  // namespace
