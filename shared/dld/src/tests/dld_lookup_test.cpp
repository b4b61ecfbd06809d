/*
 * Checks which text a lookup yields when a language pack, the main bundle and the caller's default
 * can each supply it. A test writes tables to the pack path of the effective locale, calls
 * loadResources to bring them into memory, then looks keys up through the bundle or
 * LocalizeZString. Storing alone changes no lookup, so the load has to follow it. The last test
 * repeats this cycle while other threads keep looking up the same key.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/Classes/services/kpx_localize_z_string.h"
#include "shared/dld/src/tests/dld_test_fixture.h"

namespace {

using dld_test::packText;

class DldLookupTest : public dld_test::DldTest {
protected:
    void SetUp() override {
        // The base goes first because it creates the dld instance that the next line uses.
        DldTest::SetUp();
        dld->setDefaultContext(kDldDefaultContext);
    }

    // Each call replaces the whole pack file, so tables from an earlier call are gone unless
    // passed again. A failed assertion here leaves only this helper, not the test that called it.
    void storeTables(const ns::Dictionary& tables) {
        auto bytes = ns::dataFromPropertyList(tables, ns::PropertyListFormat::Binary);
        ASSERT_TRUE(ns::writeFileAtomically(dld->packPath(dld->effectiveLocale()), *bytes));
    }
};

TEST_F(DldLookupTest, PackComesFirstThenTheBundleThenTheDefault) {
    // Lookups name the table "Errors", which matches the long key by its ending, while "Exact" is
    // also present as "Exact.strings" to show that the exact name wins.
    storeTables({
        {kDldDefaultContext, ns::Dictionary{{"$$$/Model/DocumentTitleFormat", "Pack %d"}}},
        {"fr||osxstring||Errors.strings", ns::Dictionary{{"failed", "Pack failed"}}},
        {"Exact", ns::Dictionary{{"key", "exact"}}},
        {"Exact.strings", ns::Dictionary{{"key", "by suffix"}}},
    });
    auto bundle = ns::Bundle::main();
    const struct {
        const char* what;
        std::string key, value, table, withPack, withoutPack;
    } cases[] = {
        {"default table", "$$$/Model/DocumentTitleFormat", "Untitled %d", "", "Pack %d", "Bundle %d"},
        {"only the bundle has it", "$$$/Only/InBundle", "Default", "", "From the bundle", "From the bundle"},
        {"nobody has it", "$$$/Nowhere", "Default", "", "Default", "Default"},
        {"named table by suffix", "failed", "", "Errors", "Pack failed", "Bundle failed"},
        {"named table found exactly", "key", "v", "Exact", "exact", "v"},
        {"key missing from the named table", "other", "v", "Exact", "v", "v"},
    };
    // The pass with the pack has to come first, since the other pass deletes the pack, both the
    // file and the dictionary in memory.
    for (bool loaded : {true, false}) {
        if (loaded) {
            dld->loadResources(true);
            ASSERT_NE(dld->dictionary(), nullptr);
        } else {
            ASSERT_TRUE(dld->deleteLanguagePack(dld->effectiveLocale()));
            ASSERT_EQ(dld->dictionary(), nullptr);
        }
        for (const auto& c : cases) {
            EXPECT_EQ(bundle->localizedStringForKey(c.key, c.value, c.table), loaded ? c.withPack : c.withoutPack)
                << c.what << (loaded ? " with a pack" : " without a pack");
        }
    }
}

TEST_F(DldLookupTest, ZStringsShowThePackText) {
    EXPECT_EQ(kpx::LocalizeZString("$$$/Model/DocumentTitleFormat=Untitled %d"), "Bundle %d");
    // The bundle lacks this key, so the text after the equals sign is the answer until a pack
    // supplies "copie".
    EXPECT_EQ(kpx::LocalizeZString("$$$/Model/DuplicateDocumentTitleSuffix=copy"), "copy");
    storeTables({{kDldDefaultContext, ns::Dictionary{{"$$$/Model/DuplicateDocumentTitleSuffix", "copie"},
                                                     {"$$$/Model/DocumentTitleFormat", "Sans titre %d"}}}});
    dld->loadResources(true);
    EXPECT_EQ(kpx::LocalizeZString("$$$/Model/DocumentTitleFormat=Untitled %d"), "Sans titre %d");
    EXPECT_EQ(kpx::LocalizeZString("$$$/Model/DuplicateDocumentTitleSuffix=copy"), "copie");
}

TEST_F(DldLookupTest, StoredFileThatIsNoPackIsRemovedWhenLoaded) {
    storeTables({{kDldDefaultContext, ns::Dictionary{{"$$$/Model/DocumentTitleFormat", "Pack %d"}}}});
    dld->loadResources(true);
    writeText(dld->packPath(dld->effectiveLocale()), "not a property list");
    dld->loadResources(true);
    EXPECT_FALSE(std::filesystem::exists(dld->packPath(dld->effectiveLocale())));
    // Not forced and nothing new downloaded: nothing happens.
    storeTables({{kDldDefaultContext, ns::Dictionary{{"$$$/Model/DocumentTitleFormat", "Newer %d"}}}});
    dld->loadResources(false);
    // "Pack %d" proves two things: the failed load above kept the dictionary already in memory,
    // and the unforced load did not read the newer file.
    EXPECT_EQ(defaultTableValue("$$$/Model/DocumentTitleFormat"), "Pack %d");
}

TEST_F(DldLookupTest, LookupsFromOtherThreadsNeverSeeAReleasedPack) {
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::atomic<long> lookups{0};
    // "Bundle %d" is right whenever no pack is loaded, before the first round and after a
    // deletion. "Untitled %d" never is, because the bundle has the key.
    const std::set<std::string> expected = {"First %d", "Second %d", "Bundle %d"};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                const std::string text = kpx::LocalizeZString("$$$/Model/DocumentTitleFormat=Untitled %d");
                if (!expected.count(text)) ++unexpected;
                ++lookups;
            }
        });
    }
    for (int round = 0; round < 60; ++round) {
        const char* text = round % 2 ? "Second %d" : "First %d";
        storeTables({{kDldDefaultContext, ns::Dictionary{{"$$$/Model/DocumentTitleFormat", text}}}});
        dld->loadResources(true);
        // Deleting in rounds 0, 3, 6 and so on removes "First %d" and "Second %d" in turn, as
        // those rounds alternate between even and odd.
        if (round % 3 == 0) dld->deleteLanguagePack(dld->effectiveLocale());
    }
    // The readers loop until this is set, so it must come before the joins, which would otherwise
    // never return.
    stop = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(unexpected, 0);
    // Without at least one lookup, the zero count above would prove nothing.
    EXPECT_GT(lookups, 0);
}

}  // namespace
