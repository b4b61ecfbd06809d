/*
 * Checks the version parser against a table, the cached system version against a separate reading
 * of uname, and the localisation against bundles laid out on disk. The localisation tests change
 * the environment and the main bundle, which belong to the whole process, so their fixture clears
 * the language variables before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <map>
#include <string>

#include "assetkit/core/common/system_environment.h"
#include "platform/foundation/bundle.h"

namespace {

namespace ios = assetra::ios;

TEST(SystemVersionTest, VersionTextsReadAsMajorAndMinor) {
    struct Case {
        const char* text;
        int major;
        int minor;
    };
    // Each half is judged alone: "-3.2" loses its negative major but keeps the 2, and
    // "99999999999.1" stops at the largest int without touching its minor.
    const Case cases[] = {
        {"6.1.3", 6, 1},         {"7", 7, 0},        {"", 0, 0},     {"x.y", 0, 0},
        {"6.1.0-18-amd64", 6, 1}, {"10.15", 10, 15}, {"-3.2", 0, 2}, {" 5.0", 5, 0},
        {"5.", 5, 0},            {".4", 0, 4},       {"4x.9y", 4, 9}, {"99999999999.1", 2147483647, 1},
    };
    for (const Case& c : cases) {
        // No case expects -7, so an output the parser failed to write would show.
        int major = -7;
        int minor = -7;
        ios::detail::ParseOSVersion(c.text, major, minor);
        EXPECT_EQ(major, c.major) << '"' << c.text << '"';
        EXPECT_EQ(minor, c.minor) << '"' << c.text << '"';
    }
}

TEST(SystemVersionTest, TheSystemsVersionIsTheKernelRelease) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    int expectedMajor = 0;
    int expectedMinor = 0;
    // For a release such as "6.1.0-18-amd64" this reads 6 and 1; a number it cannot read leaves
    // its zero in place, as the parser would give.
    std::sscanf(names.release, "%d.%d", &expectedMajor, &expectedMinor);

    int major = -1;
    int minor = -1;
    ios::GetOSVersion(major, minor);
    EXPECT_EQ(major, expectedMajor);
    EXPECT_EQ(minor, expectedMinor);
    EXPECT_EQ(ios::IsSystem5orNewer(), major >= 5);
    EXPECT_EQ(ios::IsSystem6orNewer(), major >= 6);
}

class PreferredLocalizationTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LANGUAGE", "LC_ALL"}) {
            // Only variables that were set are saved, so TearDown can tell one to restore from one
            // to unset.
            if (const char* value = std::getenv(name)) saved[name] = value;
            unsetenv(name);
        }
        // DORVO_HOME has to be set before these tests run, since a path cannot be made from a null
        // pointer.
        root = std::filesystem::path(std::getenv("DORVO_HOME")) / "bundle";
        std::filesystem::create_directories(root);
    }
    void TearDown() override {
        ns::Bundle::setMain(nullptr);
        for (const char* name : {"LANGUAGE", "LC_ALL"}) {
            if (auto it = saved.find(name); it != saved.end())
                setenv(name, it->second.c_str(), 1);
            else
                unsetenv(name);
        }
    }

    std::map<std::string, std::string> saved;
    std::filesystem::path root;
};

TEST_F(PreferredLocalizationTest, ABundleWithoutLocalizationsGivesEnglish) {
    ns::Bundle::setMain(std::make_shared<ns::Bundle>(root.string(), "de"));
    // With "de" given to the bundle and French in the environment, "en" points to the kit's own
    // fallback for an empty list.
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(ios::GetPreferredLocalization(), "en");
}

TEST_F(PreferredLocalizationTest, TheUsersLanguageWinsWhenTheBundleHasIt) {
    for (const char* folder : {"en.lproj", "fr.lproj", "it.lproj"}) std::filesystem::create_directories(root / folder);
    ns::Bundle::setMain(std::make_shared<ns::Bundle>(root.string(), "en"));
    setenv("LC_ALL", "it_IT.UTF-8", 1);
    EXPECT_EQ(ios::GetPreferredLocalization(), "it");
    // The bundle stays the same and only the variable changes, so an answer remembered from the
    // Italian call would fail here. There is no ja.lproj, which leaves "en".
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(ios::GetPreferredLocalization(), "en");
}

}  // namespace
