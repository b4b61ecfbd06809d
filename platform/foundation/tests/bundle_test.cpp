/*
 * Checks how a resource folder answers for texts, files and info values under different language
 * settings. SetUp clears the language variables and builds a small folder of tables; each test
 * then sets the variables it needs and asks the bundle, which already exists by then, so its
 * answers have to follow the environment as it is at the call. The lookup function and the main
 * bundle are shared by the whole process, so tests that replace them have to put them back or rely
 * on TearDown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <string>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "dorvo_build_paths.h"

namespace fs = std::filesystem;

namespace {

// An assertion that fails in here leaves only this helper; the calling test records the failure
// and runs on.
void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(ns::writeFileAtomically(path.string(), ns::Data(text.begin(), text.end())));
}

// A resource folder with English and French tables, and the user's language set per test.
class BundleTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            // An empty optional means the variable was unset, which TearDown must tell apart from
            // one set to an empty string.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        root_ = ns::paths::makeUniqueDirectory("bundle-");
        // English has a key that French lacks, so the fallback between languages can be seen.
        writeText(fs::path(root_) / "en.lproj" / "Localizable.strings",
                  "\"$$$/Model/DocumentTitleFormat\" = \"Untitled %d\";\n\"only.en\" = \"English only\";\n");
        writeText(fs::path(root_) / "fr.lproj" / "Localizable.strings",
                  "\"$$$/Model/DocumentTitleFormat\" = \"Sans titre %d\";\n");
        writeText(fs::path(root_) / "fr.lproj" / "Errors.strings", "\"failed\" = \"\u00c9chec\";\n");
        // The missing semicolon is deliberate: it makes the parser reject the whole German table.
        writeText(fs::path(root_) / "de.lproj" / "Localizable.strings", "\"broken\" = \"no semicolon\"\n");
        writeText(fs::path(root_) / "icon.png", "png");
        writeText(fs::path(root_) / "fr.lproj" / "help.html", "fr");
        auto info = ns::dataFromPropertyList(ns::Dictionary{{"CFBundleShortVersionString", "1.2"}},
                                             ns::PropertyListFormat::Xml);
        writeText(fs::path(root_) / "Info.plist", std::string(info->begin(), info->end()));
        bundle_ = std::make_shared<ns::Bundle>(root_);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
        }
        // Drops the main bundle so that one set by a test does not reach the next.
        ns::Bundle::setMain(nullptr);
    }

    std::string root_;
    std::shared_ptr<ns::Bundle> bundle_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(BundleTest, LooksUpKeysInTheUsersLanguageWithFallbacks) {
    setenv("LANG", "fr_FR.UTF-8", 1);
    // The rows follow the order of the search: the French table, then the English one, then the
    // given value, and last the key itself. An empty table name stands for Localizable. "failed"
    // is found only when its table is named.
    const struct { std::string key; std::string value; std::string table; std::string expected; } cases[] = {
        {"$$$/Model/DocumentTitleFormat", "Untitled %d", "", "Sans titre %d"},
        {"only.en", "default", "", "English only"},        // the development language fills gaps
        {"missing", "default", "", "default"},
        {"missing", "", "", "missing"},                    // no value: the key itself
        {"failed", "", "Errors", "\u00c9chec"},
        {"failed", "x", "Nonexistent", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(bundle_->localizedStringForKey(c.key, c.value, c.table), c.expected) << c.key;
    EXPECT_EQ(bundle_->preferredLocalizations(), (std::vector<std::string>{"fr", "en"}));
}

TEST_F(BundleTest, UnavailableOrUnsetLanguagesFallBackToEnglish) {
    // An empty setting, the C locale and a language without a folder all end in English. The
    // setting changes between calls on the same bundle, so a language remembered from an earlier
    // round would fail here.
    for (const char* lang : {"", "C", "ja_JP.UTF-8"}) {
        setenv("LANG", lang, 1);
        EXPECT_EQ(bundle_->localizedStringForKey("$$$/Model/DocumentTitleFormat", "x"), "Untitled %d") << lang;
        EXPECT_EQ(bundle_->preferredLocalizations().front(), "en");
    }
    // German does have a folder, so here it is the table that fails, not the choice of language.
    setenv("LANG", "de_DE.UTF-8", 1);
    // An unreadable table is ignored as a whole.
    EXPECT_EQ(bundle_->localizedStringForKey("broken", "fallback"), "fallback");
    // A folder that does not exist offers no languages at all, not even English.
    EXPECT_EQ(ns::Bundle("/nonexistent").preferredLocalizations(), std::vector<std::string>{});
}

// The settings build on each other, as no variable is cleared between the steps. "pt_BR.UTF-8"
// loses its encoding and gets a hyphen; LANGUAGE then puts its list in front of it; and LC_ALL set
// to C overrides both.
TEST_F(BundleTest, PreferredLanguagesFollowTheEnvironment) {
    EXPECT_EQ(ns::preferredLanguages(), std::vector<std::string>{"en"});
    setenv("LANG", "pt_BR.UTF-8", 1);
    EXPECT_EQ(ns::preferredLanguages(), std::vector<std::string>{"pt-BR"});
    setenv("LANGUAGE", "fr:de", 1);
    EXPECT_EQ(ns::preferredLanguages(), (std::vector<std::string>{"fr", "de", "pt-BR"}));
    setenv("LC_ALL", "C", 1);  // LANGUAGE counts only when a locale is chosen
    EXPECT_EQ(ns::preferredLanguages(), std::vector<std::string>{"en"});
}

TEST_F(BundleTest, TheLookupCanBeExchanged) {
    // A pack-first lookup that falls back to the one it replaced, as language packs install theirs.
    ns::Bundle::LocalizedStringLookup original;
    original = ns::Bundle::exchangeLocalizedStringLookup(
        [&original](const ns::Bundle& b, const std::string& key, const std::string& value, const std::string& table) {
            return key == "packed" ? std::string("from the pack") : original(b, key, value, table);
        });
    EXPECT_EQ(bundle_->localizedStringForKey("packed", "x"), "from the pack");
    EXPECT_EQ(bundle_->localizedStringForKey("only.en", "x"), "English only");
    // The bundle's own lookup skips the exchanged function, so the packed key is unknown to it.
    EXPECT_EQ(bundle_->ownLocalizedStringForKey("packed", "x"), "x");
    // Must happen before the test ends: the installed function refers to a local variable.
    ns::Bundle::exchangeLocalizedStringLookup(original);
    EXPECT_EQ(bundle_->localizedStringForKey("packed", "x"), "x");
}

TEST_F(BundleTest, LookupsOnOtherThreadsSurviveAnExchange) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                std::string text = bundle_->localizedStringForKey("$$$/Model/DocumentTitleFormat", "x");
                // With no language set, the only right answers are the English text and the
                // replacement's. Anything else means that a reader saw a half-made exchange.
                ASSERT_TRUE(text == "Untitled %d" || text == "pack");
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        // Each round installs the replacement and at once restores what it returned, so the normal
        // lookup is in place again after the loop.
        auto previous = ns::Bundle::exchangeLocalizedStringLookup(
            [](const ns::Bundle&, const std::string&, const std::string&, const std::string&) {
                return std::string("pack");
            });
        ns::Bundle::exchangeLocalizedStringLookup(previous);
    }
    stop = true;
    // The readers use the flag and the fixture, so they must end before the test does; destroying
    // a thread that was not joined would end the program.
    for (auto& reader : readers) reader.join();
}

TEST_F(BundleTest, FindsResourcesAndInfo) {
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(bundle_->pathForResource("icon", "png"), root_ + "/icon.png");
    // The extension may be part of the name, with the second argument left empty.
    EXPECT_EQ(bundle_->pathForResource("icon.png", ""), root_ + "/icon.png");
    // This file exists only in the French folder, so finding it shows that language folders are
    // searched as well as the top one.
    EXPECT_EQ(bundle_->pathForResource("help", "html"), root_ + "/fr.lproj/help.html");
    EXPECT_EQ(bundle_->pathForResource("missing", "png"), "");
    EXPECT_EQ(bundle_->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue(), "1.2");
    EXPECT_TRUE(bundle_->objectForInfoDictionaryKey("CFBundleVersion").isNull());
    // Lists the folders present in alphabetical order, whatever the user's language; the broken
    // German table still counts.
    EXPECT_EQ(bundle_->localizations(), (std::vector<std::string>{"de", "en", "fr"}));
}

TEST_F(BundleTest, MainBundleComesFromTheEnvironmentOrTheBuildTree) {
    setenv("DORVO_RESOURCES", root_.c_str(), 1);
    // Resetting makes the following main() choose its folder under the variable just set, not keep
    // an earlier choice.
    ns::Bundle::setMain(nullptr);
    EXPECT_EQ(ns::Bundle::main()->resourcePath(), root_);
    unsetenv("DORVO_RESOURCES");
    ns::Bundle::setMain(nullptr);
    EXPECT_EQ(fs::path(ns::Bundle::main()->resourcePath()), fs::path(DORVO_BUILD_RESOURCES_DIR));
    ns::Bundle::setMain(bundle_);
    // A bundle that was set explicitly is handed back as the same object and takes the place of
    // the folder search.
    EXPECT_EQ(ns::Bundle::main(), bundle_);
}

}  // namespace
