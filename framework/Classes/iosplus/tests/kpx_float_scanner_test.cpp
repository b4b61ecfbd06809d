/*
 * Checks the float scanner on hand-picked texts and on numbers written by the formatter. The first
 * test gathers values until the scanner refuses one and then asks whether it stands at the end, so
 * both the numbers and the stopping place are checked. The second writes a value in two notations
 * and reads both back.
 */
#include "framework/Classes/iosplus/kpx_float_scanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"

namespace {

bool isSpace(char32_t c) { return ns::isWhitespaceOrNewline(c); }

// Every number the scanner finds before it stops, and whether only skipped characters were left.
std::pair<std::vector<float>, bool> scanAll(const std::string& text, KPXCharacterSet skipped) {
    KPXFloatScanner scanner(text, skipped);
    std::vector<float> values;
    float value = 0;
    while (scanner.scanFloat(value)) values.push_back(value);
    return {values, scanner.isAtEnd()};
}

TEST(KPXFloatScanner, Texts) {
    // In the exponent case, "5e" yields 5 and the lone "e" stays unread, so the end is not
    // reached. Values too large for a float become infinities, and those too small become 0.
    struct Case {
        std::string text;
        std::vector<float> values;
        bool atEnd;
    } cases[] = {
        {"", {}, true},
        {" \n\t", {}, true},
        {"1 -2 +3.5 .25 4.", {1, -2, 3.5f, 0.25f, 4}, true},
        {"1e3 2E-2 5e", {1000, 0.02f, 5}, false},
        {"7x", {7}, false},
        {"1,2", {1}, false},
        {"-", {}, false},
        {".", {}, false},
        {"1e999 -1e999 1e-999", {INFINITY, -INFINITY, 0}, true},
    };
    for (const auto& c : cases) {
        const auto [values, atEnd] = scanAll(c.text, isSpace);
        EXPECT_EQ(values, c.values) << c.text;
        EXPECT_EQ(atEnd, c.atEnd) << c.text;
    }
    // With commas among the skipped characters, the text no longer stops after the first number.
    const auto [values, atEnd] = scanAll("1,2 ,\n3", KPXXMLDocumentParser::whitespaceNewlineAndCommaCharacterSet());
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3}));
    EXPECT_TRUE(atEnd);
}

TEST(KPXFloatScanner, ReadsBackWhatFormatWrites) {
    // The fixed seed repeats the same values on each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> magnitude(-6, 6);
    for (int i = 0; i < 500; ++i) {
        // Sizes run from about 1e-6 to 1e6, with alternating signs.
        const float value = std::pow(10.0f, magnitude(random)) * (i % 2 ? -1.0f : 1.0f);
        const std::string text = ns::format("%g %f", value, value);
        KPXFloatScanner scanner(text, isSpace);
        float general = 0, fixed = 0;
        ASSERT_TRUE(scanner.scanFloat(general)) << text;
        ASSERT_TRUE(scanner.scanFloat(fixed)) << text;
        EXPECT_TRUE(scanner.isAtEnd()) << text;
        // %g keeps six significant digits, a relative error of at most 5e-6.
        EXPECT_NEAR(general, value, std::fabs(value) * 1e-5f) << text;
        // %f keeps six decimals, so the error is up to 5e-7 whatever the size; the second term
        // allows for float rounding.
        EXPECT_NEAR(fixed, value, 5e-7f + std::fabs(value) * 1e-6f) << text;
    }
}

}  // namespace
