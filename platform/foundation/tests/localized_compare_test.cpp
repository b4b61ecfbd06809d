/*
 * Checks a string comparison that follows the sorting rules of a given language, and the lookup of
 * the current locale. The comparison is tried pair by pair in both directions, then as the
 * comparator of a sort. The locale test changes LC_ALL for the whole process and puts it back at
 * the end.
 */
#include "platform/foundation/localized_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct CompareCase {
    const char* a;
    const char* b;
    const char* locale;
    int expected;
};

TEST(LocalizedCompare, SortsByLanguageWithCaseAndAccentsCounted) {
    const CompareCase cases[] = {
        {"apple", "Banana", "en_US", -1},   // letters before case
        {"banana", "Banana", "en_US", -1},  // lower case first, not folded
        {"Banana", "Banana", "en_US", 0},
        {"file10", "file9", "en_US", -1},   // no numeric ordering
        {"\xC3\xA9t\xC3\xA9", "ete", "fr_FR", 1},  // accents count, after the base letters
        {"\xC3\xA9t\xC3\xA9", "f", "fr_FR", -1},
        {"\xC3\xB6", "z", "de_DE", -1},   // German: ö with o
        {"\xC3\xB6", "z", "sv_SE", 1},    // Swedish: ö after z
        {"", "a", "en_US", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ns::localizedCompare(c.a, c.b, c.locale), c.expected) << c.a << " vs " << c.b << " in " << c.locale;
        // Swapping the arguments must flip the sign; std::sort relies on that consistency.
        EXPECT_EQ(ns::localizedCompare(c.b, c.a, c.locale), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(LocalizedCompare, SortingIsATotalOrderOnMixedNames) {
    // Base letters decide first, then accents, then case: the accented a follows both a and A, yet
    // comes before ab.
    std::vector<std::string> names = {"b", "B", "a", "A", "\xC3\xA0", "c", "ab", "Ab", ""};
    std::sort(names.begin(), names.end(),
              [](const std::string& x, const std::string& y) { return ns::localizedCompare(x, y, "en_US") < 0; });
    EXPECT_EQ(names, (std::vector<std::string>{"", "a", "A", "\xC3\xA0", "ab", "Ab", "b", "B", "c"}));
}

TEST(LocalizedCompare, CurrentLocaleComesFromTheEnvironment) {
    const char* saved = std::getenv("LC_ALL");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(ns::currentLocaleIdentifier(), "de_DE");
    // The C locale names no language, so the answer falls back to en_US.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(ns::currentLocaleIdentifier(), "en_US");
    // A variable that was unset is removed again, since set but empty is a different state.
    if (saved) setenv("LC_ALL", keep.c_str(), 1); else unsetenv("LC_ALL");
}

}  // namespace
