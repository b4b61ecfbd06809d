/*
 * Checks generated identifiers for form, version and uniqueness, and the recogniser against near
 * misses.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/foundation/uuid.h"

namespace {

TEST(Uuid, NewStringsAreUpperCaseVersionFourAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = ns::uuidString();
        ASSERT_TRUE(ns::isUuidString(id)) << id;
        // Position 14 starts the third group and holds the version; position 19 starts the fourth,
        // where the variant bits allow 8, 9, A or B.
        EXPECT_EQ(id[14], '4');
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos);
        EXPECT_TRUE(seen.insert(id).second);
    }
}

TEST(Uuid, RecognisesOnlyTheExactForm) {
    const struct { std::string text; bool valid; } cases[] = {
        {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", true},
        {"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", false},
        {" 0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", false},
        {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0 ", false},
        {"0F1E2D3C4B5A-6978-8796-A5B4C3D2E1F0-", false},
        {"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG", false},
        {"", false},
    };
    // The text with its first hyphen moved to the end still has 36 characters, so a length check
    // alone would accept it.
    for (const auto& c : cases) EXPECT_EQ(ns::isUuidString(c.text), c.valid) << c.text;
}

}  // namespace
