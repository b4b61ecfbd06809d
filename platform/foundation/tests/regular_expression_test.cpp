/*
 * Checks replacement templates, leftmost search, case handling and the refusal of malformed
 * patterns. Each result is compared with a literal, so a change in template syntax or match order
 * shows as a plain difference.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/foundation/regular_expression.h"

namespace {

using ns::RegularExpression;

TEST(RegularExpression, ReplacesEveryMatchWithItsGroups) {
    // In the second row the pattern spans the whole text, so only the captured "28094" is left. In
    // the fourth, $& stands for the whole match and $$ for one dollar sign, giving "[b$]" in place
    // of "b".
    const struct {
        const char* pattern;
        unsigned options;
        const char* text;
        const char* format;
        const char* expected;
    } cases[] = {
        {",\\s*", RegularExpression::None, "a, b,c,   d", "\n", "a\nb\nc\nd"},
        {R"(\D*(\d*)\D*)", RegularExpression::None, "$Change: 28094 $", "$1", "28094"},
        {R"((Bearer\s+)[^\s]+)", RegularExpression::CaseInsensitive, "auth: bearer abc.def x", "$1<hidden>",
         "auth: bearer <hidden> x"},
        {"b", RegularExpression::None, "abc", "[$&$$]", "a[b$]c"},
        {"z", RegularExpression::None, "abc", "-", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegularExpression(c.pattern, c.options).replacingMatches(c.text, c.format), c.expected) << c.pattern;
}

TEST(RegularExpression, FindsTheLeftmostMatchAndMatchesAnywhereWithoutCase) {
    const RegularExpression marker("#_[a-z]+");
    ASSERT_TRUE(marker.firstMatch("http://x/#_blank#_top"));
    // The pair is offset and length: nine characters precede "#_blank", whose seven end at the
    // next "#".
    EXPECT_EQ(*marker.firstMatch("http://x/#_blank#_top"), std::make_pair(std::size_t(9), std::size_t(7)));
    EXPECT_FALSE(marker.firstMatch("http://x/"));

    const RegularExpression rule("quota exceeded", RegularExpression::CaseInsensitive |
                                                       RegularExpression::OptimizeForMatching);
    EXPECT_TRUE(rule.matchesAnywhere("Error 507: Quota Exceeded on server"));
    EXPECT_FALSE(rule.matchesAnywhere("quota fine"));
    EXPECT_FALSE(RegularExpression("Quota").matchesAnywhere("quota"));
}

TEST(RegularExpression, AMalformedPatternIsRefused) {
    // A bad pattern makes the factory return an empty result, while the constructor throws.
    EXPECT_FALSE(RegularExpression::make("(unclosed"));
    EXPECT_THROW(RegularExpression("[z-a]"), std::invalid_argument);
    EXPECT_TRUE(RegularExpression::make("(closed)"));
}

}  // namespace
