#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/Classes/view/social/social_share_text.h"
#include "platform/foundation/strings.h"

namespace {

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(SocialShareText, FormsByLength) {
    const std::string credit = " - Created using Tavex® Dorvo. #plumo";  // 37 units
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"Sunny day", "Sunny day" + credit},
        {"", credit},
        // 69 + 37 = 106: the first form just fits.
        {repeat("a", 69), repeat("a", 69) + credit},
        // One more and only "N #plumo" fits, up to 99 units of name.
        {repeat("a", 70), repeat("a", 70) + " #plumo"},
        {repeat("b", 99), repeat("b", 99) + " #plumo"},
        // From 100 units the name is cut to 89.
        {repeat("c", 100), repeat("c", 89) + "... #plumo"},
        {repeat("d", 200), repeat("d", 89) + "... #plumo"},
        // Units, not bytes: 99 accented letters take 198 bytes but 99 units.
        {repeat("é", 99), repeat("é", 99) + " #plumo"},
        // An emoji across unit 89 stays whole: it is left out instead of split.
        {repeat("e", 88) + "😀" + repeat("e", 20), repeat("e", 88) + "... #plumo"},
        // An emoji ending exactly at unit 89 is kept.
        {repeat("f", 87) + "😀" + repeat("f", 20), repeat("f", 87) + "😀... #plumo"},
    };
    for (const auto& c : cases) {
        const std::string text = SocialShareText::textForName(c.name);
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_TRUE(ns::isValidUtf8(text));
        EXPECT_LE(ns::utf16Length(text), SocialShareText::kMaximumLength) << c.name;
    }
}

// Against a cut made on the UTF-16 form and then stepped back over a broken pair.
TEST(SocialShareText, CutsOnCodePointBoundariesForRandomNames) {
    std::mt19937 random(7);
    const char32_t alphabet[] = {U'a', U'é', U'中', U'😀', U'𝄞', U' '};
    for (int round = 0; round < 300; ++round) {
        std::u32string name;
        const int length = 50 + static_cast<int>(random() % 100);
        for (int i = 0; i < length; ++i) name += alphabet[random() % std::size(alphabet)];
        const std::string utf8 = ns::fromUtf32(name);
        std::u16string units = ns::toUtf16(utf8);
        std::size_t keep = std::min<std::size_t>(units.size(), 89);
        if (keep > 0 && keep < units.size() && units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;
        const std::string oracle = ns::fromUtf16(units.substr(0, keep));
        EXPECT_EQ(SocialShareText::prefixWithinUtf16Units(utf8, 89), oracle);
        const std::string text = SocialShareText::textForName(utf8);
        EXPECT_TRUE(ns::isValidUtf8(text));
        EXPECT_LE(ns::utf16Length(text), 106u);
        if (units.size() >= 100) {
            EXPECT_EQ(text, oracle + "... #plumo");
        }
    }
}

}  // namespace
