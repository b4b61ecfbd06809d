/*
 * Checks number formatting and parsing against fixed expected text and values, and that neither
 * depends on a locale. Two shared check functions run first in the starting locale, then with a
 * comma-decimal C locale, then with a global C++ locale whose decimal point is a comma. A last
 * test pins down how many characters the prefix readers report as used.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <cmath>
#include <string>

#include "xplat/libs/sketch/v1/src/base/numbers.h"

namespace base {
namespace {

// Switches LC_NUMERIC to a comma-decimal locale when one is installed, restoring it afterwards.
class CommaLocale {
public:
    CommaLocale() {
        // A null name only queries. The result is copied because a later setlocale call may
        // overwrite the returned string.
        saved_ = std::setlocale(LC_NUMERIC, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"})
            if (std::setlocale(LC_NUMERIC, name)) {
                active_ = true;
                break;
            }
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

void checkFormatting() {
    EXPECT_EQ(formatNumber(0.5), "0.5");
    EXPECT_EQ(formatNumber(3.0), "3");
    EXPECT_EQ(formatNumber(-1.25f), "-1.25");
    // The shortest text that reads back as the same float; 0.1f taken as a double is about
    // 0.10000000149.
    EXPECT_EQ(formatNumber(0.1f), "0.1");
    EXPECT_EQ(formatFixed(1.5, 6), "1.500000");
    // -0.125 is exact in binary, so this is a true tie, and it goes to the even digit: -0.12, not
    // -0.13.
    EXPECT_EQ(formatFixed(-0.125, 2), "-0.12");
}

void checkParsing() {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5}, {"-2", true, -2}, {"1e3", true, 1000}, {"1,5", false, 0},
        {"", false, 0},     {" 1", false, 0}, {"1 ", false, 0},    {"abc", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = parseDouble(c.text);
        ASSERT_EQ(d.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*d, c.value);
        }
        auto f = parseFloat(c.text);
        ASSERT_EQ(f.has_value(), c.ok);
    }
}

TEST(Numbers, FormatAndParseInTheCLocale) {
    checkFormatting();
    checkParsing();
}

TEST(Numbers, FormatAndParseIgnoreTheProcessLocale) {
    CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale installed";
    checkFormatting();
    checkParsing();
    std::size_t used = 0;
    EXPECT_EQ(readFloat("2.75 3", used), 2.75f);
    EXPECT_EQ(used, 4u);
}

// A global C++ locale with a comma decimal point (which a Qt program may install) changes
// nothing either.
TEST(Numbers, IgnoreTheGlobalCxxLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale owns the new facet and deletes it with its last reference.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new Comma));
    checkFormatting();
    checkParsing();
    EXPECT_EQ(formatNumber(12345.5), "12345.5");
    std::locale::global(saved);
}

TEST(Numbers, ReadPrefixLikeStrtod) {
    struct Case {
        const char* text;
        double value;
        std::size_t consumed;
    } cases[] = {
        {"  12.5,7", 12.5, 6}, {"+3x", 3, 2},  {"-0.5e1 ", -5, 6}, {"x", 0, 0},
        {"+-1", 0, 0},         {"", 0, 0},     {".5", 0.5, 2},     {"1e-999", 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a value no case expects, so a reader that leaves it unset fails.
        std::size_t used = 99;
        EXPECT_EQ(readDouble(c.text, used), c.value);
        EXPECT_EQ(used, c.consumed);
    }
    std::size_t used = 0;
    // Overflow yields infinity, yet all four characters count as used.
    EXPECT_TRUE(std::isinf(readFloat("1e99", used)));
    EXPECT_EQ(used, 4u);
}

}  // namespace
}  // namespace base
