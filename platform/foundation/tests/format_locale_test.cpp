/*
 * Checks how the decimal separator is picked from the locale variables and where formatted text
 * uses it. Each test changes the process environment through a LocaleEnvironment object, which
 * must stay in scope while the functions under test run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/format.h"

namespace {

// Sets the three locale variables for one test and puts the old values back.
class LocaleEnvironment {
public:
    // A null argument removes the variable, which is not the same as setting it to an empty text.
    LocaleEnvironment(const char* all, const char* numeric, const char* lang) {
        set("LC_ALL", all);
        set("LC_NUMERIC", numeric);
        set("LANG", lang);
    }
    ~LocaleEnvironment() {
        for (auto& [name, value] : saved_) {
            // Variables that did not exist before are removed again, not left behind as empty
            // ones.
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied, because setenv may invalidate the pointer that getenv returned.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(LocalizedFormat, TheSeparatorFollowsTheFirstSetLocaleVariable) {
    // LC_ALL goes before LC_NUMERIC, and that before LANG: en_GB in LC_ALL gives a point although
    // the other two name de_DE. The region counts as well as the language, as de_CH takes a point,
    // and so does an unknown name.
    const struct {
        const char* all;
        const char* numeric;
        const char* lang;
        const char* separator;
    } cases[] = {
        {nullptr, nullptr, nullptr, "."},
        {nullptr, nullptr, "de_DE.UTF-8", ","},
        {nullptr, "fr_FR.UTF-8", "en_US.UTF-8", ","},
        {"en_GB.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "."},
        {"C", nullptr, "de_DE", "."},
        {"", "", "POSIX", "."},
        {nullptr, nullptr, "de_CH.UTF-8@euro", "."},
        {nullptr, nullptr, "xx_not a locale", "."},
    };
    for (const auto& c : cases) {
        // Built inside the loop, so the old environment is back before the next case.
        LocaleEnvironment environment(c.all, c.numeric, c.lang);
        EXPECT_EQ(ns::localeDecimalSeparator(), c.separator) << (c.lang ? c.lang : "-");
    }
}

TEST(LocalizedFormat, OnlyRealNumbersTakeTheSeparator) {
    LocaleEnvironment environment(nullptr, "de_DE.UTF-8", nullptr);
    EXPECT_EQ(ns::localizedFormat("%.1f", 12.5f), "12,5");
    // Zero precision leaves no fraction, so there is no separator to replace.
    EXPECT_EQ(ns::localizedFormat("%.f", 37.12f), "37");
    // The points in the format text and in the string argument stay; only the one made by %.2f
    // turns into a comma.
    EXPECT_EQ(ns::localizedFormat("v%d.%s %.2f", 3, "x.y", 0.25), "v3.x.y 0,25");
    // The locale-free form keeps its point.
    EXPECT_EQ(ns::format("%.1f", 12.5f), "12.5");
}

}  // namespace
