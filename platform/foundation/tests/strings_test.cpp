/*
 * Checks the text helpers and the formatter on tables of inputs and literal results. Strings are
 * held as UTF-8, while lengths, trimming, case and padding go by code points, so many rows use
 * characters of several bytes. Broken bytes are either counted one by one or reported as invalid.
 * The formatter never fails on a bad specifier but leaves it in the output as text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/strings.h"
#include "platform/foundation/value.h"

#include <clocale>

namespace {

TEST(Strings, LengthsCountCodePointsAndUtf16Units) {
    // A character beyond U+FFFF is one code point but two UTF-16 units, so "a", an emoji and "b"
    // give 3 and 4. The converted size must agree with the counted length, for broken input too.
    const struct { std::string text; std::size_t points; std::size_t utf16; } cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"caf\u00e9", 4, 4},
        {"\u4e2d\u6587", 2, 2},
        {"a\U0001F600b", 3, 4},
        {"\xff\xfe", 2, 2},        // stray bytes count one each
        {"\xe4\xb8", 2, 2},        // a truncated sequence
        {"\xc0\xaf", 2, 2},        // an overlong form
        {"\xed\xa0\x80", 3, 3},    // an encoded surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ns::codePointCount(c.text), c.points) << c.text;
        EXPECT_EQ(ns::utf16Length(c.text), c.utf16) << c.text;
        EXPECT_EQ(ns::toUtf16(c.text).size(), c.utf16) << c.text;
    }
    EXPECT_TRUE(ns::isValidUtf8("caf\u00e9 \U0001F600 \uFFFD"));
    EXPECT_FALSE(ns::isValidUtf8("\xc0\xaf"));
    EXPECT_FALSE(ns::isValidUtf8("ab\xe4\xb8"));
}

TEST(Strings, ConversionsRoundTrip) {
    std::string text = "A\u00e9\u4e2d\U0001F600";
    EXPECT_EQ(ns::fromUtf16(ns::toUtf16(text)), text);
    EXPECT_EQ(ns::fromUtf32(ns::toUtf32(text)), text);
    // A lone surrogate has no UTF-8 form and becomes U+FFFD, so such text does not survive a round
    // trip.
    EXPECT_EQ(ns::fromUtf16(u"a\xD800"), "a\uFFFD");  // a lone surrogate
    // The whole four-byte character goes; dropping a single byte would leave a broken sequence.
    EXPECT_EQ(ns::droppingLastCodePoint("ab\U0001F600"), "ab");
    EXPECT_EQ(ns::droppingLastCodePoint("\u00e9"), "");
    EXPECT_EQ(ns::droppingLastCodePoint(""), "");
}

TEST(Strings, TrimsOnCodePoints) {
    // Plain trimming stops at a newline, so the spaces inside "\n title \n" stay. The ideographic,
    // no-break and em spaces count as whitespace as well.
    const struct { std::string text; std::string whitespace; std::string withNewlines; } cases[] = {
        {"  title\t", "title", "title"},
        {"\n title \n", "\n title \n", "title"},
        {"\u3000\u00a0Untitled 1\u2003", "Untitled 1", "Untitled 1"},
        {" \u00e9 ", "\u00e9", "\u00e9"},
        {"a b", "a b", "a b"},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ns::trimmingWhitespace(c.text), c.whitespace) << c.text;
        EXPECT_EQ(ns::trimmingWhitespaceAndNewlines(c.text), c.withNewlines) << c.text;
    }
}

TEST(Strings, ComparesWithoutCaseOnCodePoints) {
    // Ordering ignores case too: by bytes "B" (66) would sort before "a" (97), but here "a" comes
    // first. A string that is a prefix of the other sorts before it.
    const struct { std::string a; std::string b; int expected; } cases[] = {
        {"Copy", "copy", 0},
        {"\u00c9T\u00c9", "\u00e9t\u00e9", 0},
        {"\u0394\u0395\u039b\u03a4\u0391", "\u03b4\u03b5\u03bb\u03c4\u03b1", 0},
        {"\u041f\u0440\u0438\u0432\u0435\u0442", "\u043f\u0420\u0418\u0412\u0415\u0422", 0},
        {"a", "B", -1},
        {"b", "A", 1},
        {"ab", "AB c", -1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        int got = ns::compareCaseInsensitive(c.a, c.b);
        // Only the sign of the result is relied on, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " / " << c.b;
    }
    EXPECT_EQ(ns::lowercased("\u00c9COLE"), "\u00e9cole");
    // Case mapping turns one code point into one, so the sharp s stays instead of growing to "SS".
    EXPECT_EQ(ns::uppercased("stra\u00dfe \u00e9"), "STRA\u00dfE \u00c9");
    EXPECT_TRUE(ns::isAlphanumeric(U'\u4e2d'));
    EXPECT_TRUE(ns::isAlphanumeric(U'7'));
    EXPECT_FALSE(ns::isAlphanumeric(U'='));
}

TEST(Format, PlatformSpecifiers) {
    // Numbered specifiers may reuse or reorder arguments, and * takes its width from the argument
    // before the value. Width counts characters, not bytes: the accented word in "%6@|" has three
    // characters in five bytes and gets three spaces. %c takes a code point, so 0xe9 comes out as
    // two bytes of UTF-8.
    const struct { std::string got; std::string expected; } cases[] = {
        {ns::format("Untitled %d", 3), "Untitled 3"},
        {ns::format("%@ copy %d", "Sketch", 2), "Sketch copy 2"},
        {ns::format("%@\n%@", "message", std::string("detail")), "message\ndetail"},
        {ns::format("%.1f", 2.349), "2.3"},
        {ns::format("%.f", 2.6), "3"},
        {ns::format("%f", 0.5), "0.500000"},
        {ns::format("temp%f", 1356048000.123456), "temp1356048000.123456"},
        {ns::format("%ld items, %lld, %lu, %zu", 5L, -6LL, 7UL, std::size_t(8)), "5 items, -6, 7, 8"},
        {ns::format("%1$@ and %2$@, again %1$@", "a", "b"), "a and b, again a"},
        {ns::format("%2$d%% of %1$@", "disk", 40), "40% of disk"},
        {ns::format("%%@%@", " conflict"), "%@ conflict"},
        {ns::format("%@", 12), "12"},
        {ns::format("%@", 2.5), "2.5"},
        {ns::format("%@", nullptr), "(null)"},
        {ns::format("%5d|%-4d|%03d", 42, 7, 5), "   42|7   |005"},
        {ns::format("%x %X %o %u", 255, 255, 8, 3u), "ff FF 10 3"},
        {ns::format("%g", 12.5), "12.5"},
        {ns::format("%s", "plain"), "plain"},
        {ns::format("%c", 0xe9), "\u00e9"},
        {ns::format("%*d", 4, 1), "   1"},
        {ns::format("%.1f", 2), "2.0"},  // an integer is a number for floating-point specifiers
        {ns::format("%6@|", "\u00e9t\u00e9"), "   \u00e9t\u00e9|"},
        {ns::format("no specifiers"), "no specifiers"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Format, MismatchedSpecifiersPrintAsText) {
    // A specifier that cannot be honoured is printed as written, whether its argument has the
    // wrong type, is absent or is cut off. Positions start at 1, so "%0$@" names no argument, nor
    // does "%3$@" when two are given.
    const struct { std::string got; std::string expected; } cases[] = {
        {ns::format("%d", "text"), "%d"},
        {ns::format("%d files in %@", "Sketch", 3), "%d files in 3"},  // the argument keeps its slot
        {ns::format("%@ and %@", "one"), "one and %@"},
        {ns::format("%d %d %d"), "%d %d %d"},
        {ns::format("%3$@", "a", "b"), "%3$@"},
        {ns::format("%0$@", "a"), "%0$@"},
        {ns::format("%s", 5), "%s"},
        {ns::format("%d", 2.5), "%d"},
        {ns::format("%n", 1), "%n"},
        {ns::format("%p", 1), "%p"},
        {ns::format("%ls %k", "a"), "a %k"},  // the argument knows it is text
        {ns::format("100%", 1), "100%"},
        {ns::format("%.1", 1.0), "%.1"},
        {ns::format("%99999999999d", 1), "%99999999999d"},
        {ns::format("%*d", "x", 1), "%*d"},
        {ns::format("%1$*d", 1, 2), "%1$*d"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(Format, NumbersIgnoreTheProcessLocale) {
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    // The returned pointer may be overwritten by the next setlocale call, so the name is copied
    // before the loop changes the locale.
    std::string saved = previous ? previous : "C";
    // Any locale with a decimal comma would do; when none is installed the test still checks "C".
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C"}) {
        // A null result means the locale is not installed and the current one is unchanged, so the
        // next name is tried.
        if (setlocale(LC_NUMERIC, name)) break;
    }
    EXPECT_EQ(ns::format("%.1f", 2.5), "2.5");
    // The locale belongs to the whole process and would otherwise leak into later tests.
    setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Format, ValuesFormatAsTheirContents) {
    EXPECT_EQ(ns::format("%@ / %d / %.2f", ns::Value("s"), ns::Value(4), ns::Value(0.25)), "s / 4 / 0.25");
    EXPECT_EQ(ns::format("%@", ns::Value()), "(null)");
    // The half second is dropped from the printed date, not rounded.
    EXPECT_EQ(ns::format("%@", ns::Value(ns::Date::fromUnixTime(1367411400.5))), "2013-05-01 12:30:00 +0000");
    EXPECT_EQ(ns::format("%@", ns::Value(ns::Array{1, "a"})), "[1,\"a\"]");
    // Text is not converted to a number even when it holds digits, so the specifier stays.
    EXPECT_EQ(ns::format("%d", ns::Value("4")), "%d");
}

TEST(Strings, PercentEncodingKeepsOnlyLettersDigitsAndTheAllowed) {
    EXPECT_EQ(ns::addingPercentEncoding("a-Z_9", "-_"), "a-Z_9");
    // The dot is neither alphanumeric nor in the allowed set, so it is escaped as well, which also
    // breaks up "../".
    EXPECT_EQ(ns::addingPercentEncoding("../x y", "-_"), "%2E%2E%2Fx%20y");
    // Escaping works on bytes: one accented letter gives two escapes.
    EXPECT_EQ(ns::addingPercentEncoding("\xC3\xA9/", "/"), "%C3%A9/");
    // The explicit length keeps the zero byte, at which a plain literal would end.
    EXPECT_EQ(ns::addingPercentEncoding(std::string("a\0b", 3), ""), "a%00b");
}

TEST(Strings, ValidUtf8IsToldFromBrokenBytes) {
    // The rows sit at the edges of the encoding: F4 8F BF BF is the last code point and F4 90 80
    // 80 the first value past it. The loop at the end takes code points on both sides of each
    // change in length, such as U+007F with one byte and U+0080 with two.
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9t\xC3\xA9", true},
        {"\xF0\x9F\x8E\xA8", true},      // U+1F3A8
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
        {"\xFF", false},
        {"\xC3", false},                  // cut short
        {"\xC0\xAF", false},              // overlong "/"
        {"\xE0\x80\xAF", false},          // overlong
        {"\xED\xA0\x80", false},          // a surrogate
        {"\xF4\x90\x80\x80", false},      // past U+10FFFF
        {"a\x80" "z", false},              // a lone continuation byte
    };
    for (const auto& c : cases) EXPECT_EQ(ns::isValidUTF8(c.bytes), c.valid) << c.bytes;
    // Every code point's own encoding is valid.
    for (char32_t cp : {U'\u0001', U'\u007F', U'\u0080', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000'})
        EXPECT_TRUE(ns::isValidUTF8(ns::fromUtf32(std::u32string(1, cp))));
}

}  // namespace
