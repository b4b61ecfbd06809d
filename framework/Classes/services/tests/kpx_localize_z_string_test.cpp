#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/format.h"

namespace {

class LocalizeZStringTest : public testing::Test {
protected:
    kpx::testing::TextsForTesting texts;
};

TEST_F(LocalizeZStringTest, ResolvesZStringsWithoutTranslation) {
    const struct {
        std::string zstring;
        std::string expected;
    } cases[] = {
        {"$$$/Model/DuplicateDocumentTitleSuffix=copy", "copy"},
        {"$$$/Area/Key=a=b=c", "a=b=c"},                      // everything after the first "="
        {"$$$/Area/Key=", ""},                                // an empty default stays empty
        {"$$$/Area/Key", "$$$/Area/Key"},                     // no "=": the Z-string itself
        {"  \n\t$$$/Area/Key=Leading space", "Leading space"},  // white space before the prefix is skipped
        {" \n$$$/Area/Key", " \n$$$/Area/Key"},               // and kept when the whole string comes back
        {"$$$/ \nArea/Key=After space", "After space"},       // white space may follow the prefix
        {"$$$/\u00c9tat/Cl\u00e9=\u00c9tat", "\u00c9tat"},    // letters of any script
        {"$$$/9/Key=Digit", "Digit"},
        {"$$$/=No letter", "$$$/=No letter"},                 // the prefix must be followed by a letter or digit
        {"$$$/ =No letter", "$$$/ =No letter"},
        {"$$$/", "$$$/"},
        {"$$$/\xff\xfe=Bad bytes", "$$$/\xff\xfe=Bad bytes"},
        {"$$/Area/Key=Short prefix", "$$/Area/Key=Short prefix"},
        {"Plain text = not a Z-string", "Plain text = not a Z-string"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(kpx::LocalizeZString(c.zstring), c.expected) << c.zstring;
}

TEST_F(LocalizeZStringTest, TranslationsAreLookedUpByKeyEachTime) {
    EXPECT_EQ(kpx::LocalizeZString("$$$/Model/DuplicateDocumentTitleSuffix=copy"), "copy");
    texts.translate("$$$/Model/DuplicateDocumentTitleSuffix", "copie");
    texts.translate("$$$/Area/NoDefault", "Traduit");
    texts.translate("$$$/Area/Empty", "Pas vide");
    // The key keeps a space written before the "=".
    texts.translate("$$$/CloudPanel/SyncHeader ", "Synchroniser");

    const struct {
        std::string zstring;
        std::string expected;
    } cases[] = {
        {"$$$/Model/DuplicateDocumentTitleSuffix=copy", "copie"},
        {"  $$$/Model/DuplicateDocumentTitleSuffix=copy", "copie"},  // the key starts at the prefix
        {"$$$/Area/NoDefault", "Traduit"},
        {"$$$/Area/Empty=", "Pas vide"},
        {"$$$/CloudPanel/SyncHeader =Sync files", "Synchroniser"},
        {"$$$/CloudPanel/SyncHeader=Sync files", "Sync files"},
    };
    for (const auto& c : cases) EXPECT_EQ(kpx::LocalizeZString(c.zstring), c.expected) << c.zstring;
}

TEST_F(LocalizeZStringTest, NoTextGivesNoText) {
    EXPECT_EQ(kpx::LocalizeZString(std::optional<std::string>()), std::nullopt);
    EXPECT_EQ(kpx::LocalizeZString(std::optional<std::string>("$$$/A/B=b")), std::optional<std::string>("b"));
    EXPECT_EQ(kpx::LocalizeZString(static_cast<const char*>(nullptr)), "");
}

TEST_F(LocalizeZStringTest, TranslatedFormatsCannotMisreadTheirArguments) {
    // A downloaded pack is not checked against the code: its format may ask for other arguments than
    // the code passes. Formatting through ns::format keeps such a text harmless.
    const std::string zstring = "$$$/Model/DocumentTitleFormat=Untitled %d";
    EXPECT_EQ(ns::format(kpx::LocalizeZString(zstring), 3), "Untitled 3");
    texts.translate("$$$/Model/DocumentTitleFormat", "Sans titre %@ %s %2$d %n");
    EXPECT_EQ(ns::format(kpx::LocalizeZString(zstring), 3), "Sans titre 3 %s %2$d %n");
}

class PreferredLocalizationTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        ns::Bundle::setMain(nullptr);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PreferredLocalizationTest, IsTheBundlesFirstPreferredLocalizationOrEnglish) {
    const std::string root = ns::paths::makeUniqueDirectory("bundle-");
    ns::Bundle::setMain(std::make_shared<ns::Bundle>(root));
    EXPECT_EQ(kpx::GetPreferredLocalization(), "en");  // the bundle has no localisation

    for (const char* folder : {"en.lproj", "fr.lproj"}) {
        const auto path = std::filesystem::path(root) / folder / "Localizable.strings";
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(ns::writeFileAtomically(path.string(), ns::Data{'\n'}));
    }
    ns::Bundle::setMain(std::make_shared<ns::Bundle>(root));
    setenv("LANG", "fr_CA.UTF-8", 1);
    EXPECT_EQ(kpx::GetPreferredLocalization(), "fr");
    setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(kpx::GetPreferredLocalization(), "en");
}

}  // namespace
