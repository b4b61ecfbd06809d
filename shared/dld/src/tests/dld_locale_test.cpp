/*
 * Checks how dld::chooseLocale falls through its sources, from the configured locale to the user
 * default, then the preferred languages and at last "en", stepping past a value that is absent or
 * not a plain name.
 */
#include "shared/dld/src/dld_locale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(DldLocale, TakesTheFirstPlainNameOfTheSources) {
    using Text = std::optional<std::string>;
    // The greatest length accepted is 32 characters: this name comes back unchanged, while the
    // same name with one more letter gives way to "fr".
    const std::string longest(32, 'a');
    const struct {
        Text configured;
        Text userDefault;
        std::vector<std::string> preferred;
        std::string expected;
    } cases[] = {
        {"de", "it", {"fr"}, "de"},
        {std::nullopt, "it", {"fr"}, "it"},
        {std::nullopt, std::nullopt, {"zh-Hans", "en"}, "zh-Hans"},
        {std::nullopt, std::nullopt, {}, "en"},
        {"pt_BR", std::nullopt, {}, "pt_BR"},
        {"../x", "it", {"fr"}, "it"},
        {"", "../../etc/passwd", {"fr"}, "fr"},
        {"a/b", "x y", {"fr.plist"}, "en"},
        {longest, std::nullopt, {}, longest},
        {longest + "a", std::nullopt, {"fr"}, "fr"},
        {"fr%2F..", std::nullopt, {"fr"}, "fr"},
        {"\xc3\xa9t\xc3\xa9", std::nullopt, {"fr"}, "fr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dld::chooseLocale(c.configured, c.userDefault, c.preferred), c.expected)
            << c.configured.value_or("(none)") << " / " << c.userDefault.value_or("(none)");
    }
}

}  // namespace
