/*
 * Pins down what the cloud browser's list shows and how it is ordered. The text tests compare file
 * type, size and date labels with fixed English strings. The sort tests run one small listing
 * through each column and order, then check the comparators pair by pair on a generated pool. Each
 * test makes its own Localization, so a translation handler set in one does not reach the next.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "assetkit/source/skyvault/cloud_browser_list_texts.h"
#include "assetkit/source/skyvault/cloud_browser_sort.h"
#include "assetkit/source/skyvault/tests/skyvault_items.h"

namespace {

using namespace assetra::mui;
using skyvault_items::AssetIdentifier;
using skyvault_items::FolderIdentifier;

TEST(CloudBrowserListTexts, FileTypeLabels) {
    Localization localization;
    struct Case {
        std::optional<std::string> mime;
        std::optional<std::string> label;
    };
    // A known type gets its label; an unknown one gives what follows the first slash, so "a/b/c"
    // becomes "b/c", and a text without a slash comes back whole. An empty type stays empty and a
    // missing one stays missing.
    const Case cases[] = {
        {"image/jpeg", "JPG"},
        {"image/jpg", "JPG"},
        {"image/pjpeg", "Progressive JPEG"},
        {"application/vnd.tavex.driftcell.collection", "collection"},
        {"application/vnd.tavex.dorvo", "Dorvo"},
        {"text/html", "HTML"},
        {"application/x-custom", "x-custom"},
        {"Image/JPEG", "JPEG"},  // matching is case-sensitive
        {"a/b/c", "b/c"},
        {"octet", "octet"},
        {"", ""},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime.value_or("(none)"));
        EXPECT_EQ(MimeTypeToCommonType(localization, c.mime), c.label);
    }
    // The handler brackets what follows the "=" of the string it is given. It is set after the
    // table, whose labels are untranslated. "<PNG>" shows that known labels pass through
    // translation, while the fallback "x-raw" does not.
    localization.ChangeHandler_TranslateZString([](const std::string& z) { return "<" + z.substr(z.find('=') + 1) + ">"; });
    EXPECT_EQ(MimeTypeToCommonType(localization, std::string("image/png")), "<PNG>");
    EXPECT_EQ(MimeTypeToCommonType(localization, std::string("image/x-raw")), "x-raw");
}

TEST(CloudBrowserListTexts, SizesInBinaryUnitsInTheLocalesForm) {
    Localization localization;
    // The expected texts use English digit grouping and decimal points, so the test stops here
    // under another language.
    ASSERT_EQ(localization.GetLocale().substr(0, 2), "en");
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // The unit changes only above 1024 of the smaller one: 1024 stays in bytes and 1025 becomes 1
    // KB. At most two decimals are shown, so 5,000,000,000 / 2^30 = 4.6566 reads 4.66 GB, and
    // 4294967295 rounds up to 4 GB. The largest value is 2^64 / 2^40 = 16,777,216 TB.
    const Case cases[] = {
        {0, "0 bytes"},
        {1, "1 bytes"},
        {1024, "1,024 bytes"},
        {1025, "1 KB"},
        {1536, "1.5 KB"},
        {1048576, "1,024 KB"},
        {1048577, "1 MB"},
        {4294967295u, "4 GB"},
        {5'000'000'000u, "4.66 GB"},
        {1ull << 50, "1,024 TB"},
        {~0ull, "16,777,216 TB"},  // no unit past the fifth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FileSizeText(localization, c.bytes), c.text);
    }
}

TEST(CloudBrowserListTexts, CreationDatesInEitherFormAsShortDates) {
    Localization localization;
    const std::optional<std::string> utc("UTC");
    EXPECT_EQ(CreationDateText(localization, "2014-03-01T12:00:00.250Z", utc), "3/1/14");
    // 23:30 at two hours behind UTC is 01:30 UTC on the next day, hence 2 March.
    EXPECT_EQ(CreationDateText(localization, "2014-03-01T23:30:00-02:00", utc), "3/2/14");
    EXPECT_EQ(CreationDateText(localization, "2014-03-01T12:00:00Z", utc), "3/1/14");
    // Text in neither accepted form gives an empty string; a space in place of the "T" is enough
    // for that.
    EXPECT_EQ(CreationDateText(localization, "yesterday", utc), "");
    EXPECT_EQ(CreationDateText(localization, "2014-03-01 12:00:00", utc), "");
    EXPECT_EQ(CreationDateText(localization, "", utc), "");
}

// Name, type, size and date each put the three files in a different ascending order, so sorting by
// the wrong column shows up. Zeta stands before Alpha so that a tie that keeps its order can be
// told from a sort by name.
std::vector<TavexAssetraSVBItemIdentifierPtr> Listing() {
    return {
        AssetIdentifier("files/b.png", R"({"name": "b.png", "type": "image/png", "size": 300,
                                           "created": "2014-01-02T00:00:00Z"})"),
        FolderIdentifier("files/Zeta", "Zeta"),
        AssetIdentifier("files/a.pdf", R"({"name": "a.pdf", "type": "application/pdf", "size": 100,
                                           "created": "2014-03-01T00:00:00Z"})"),
        FolderIdentifier("files/Alpha", "Alpha"),
        AssetIdentifier("files/c.jpg", R"({"name": "c.jpg", "type": "image/jpeg", "size": 200,
                                           "created": "2013-12-31T00:00:00Z"})"),
    };
}

std::vector<std::string> Names(const std::vector<TavexAssetraSVBItemIdentifierPtr>& items) {
    std::vector<std::string> names;
    for (const auto& i : items) names.push_back(i->getName());
    return names;
}

TEST(CloudBrowserSort, EveryColumnInBothOrders) {
    Localization localization;
    using V = std::vector<std::string>;
    struct Case {
        std::uint32_t column;
        int order;
        V expected;
    };
    // Order -1 is ascending and 1 descending; 0 acts as -1, and no column means by name. Except by
    // type, folders come first in both orders. By type "collection" precedes "JPG", which a plain
    // byte comparison would reverse, as lower-case letters follow capitals there.
    const Case cases[] = {
        {kColumnName, -1, V{"Alpha", "Zeta", "a.pdf", "b.png", "c.jpg"}},
        {kColumnName, 1, V{"Zeta", "Alpha", "c.jpg", "b.png", "a.pdf"}},
        {kColumnName, 0, V{"Alpha", "Zeta", "a.pdf", "b.png", "c.jpg"}},
        {ColumnSort::kNoColumn, 1, V{"Zeta", "Alpha", "c.jpg", "b.png", "a.pdf"}},
        // Two collections by size keep their order, both ways.
        {kColumnSize, -1, V{"Zeta", "Alpha", "a.pdf", "c.jpg", "b.png"}},
        {kColumnSize, 1, V{"Zeta", "Alpha", "b.png", "c.jpg", "a.pdf"}},
        // Folders without a creation date keep their order.
        {kColumnDate, -1, V{"Zeta", "Alpha", "c.jpg", "b.png", "a.pdf"}},
        {kColumnDate, 1, V{"Zeta", "Alpha", "a.pdf", "b.png", "c.jpg"}},
        // By type collections are labelled "collection" and sort among the assets; the two folders share
        // their label and keep their order.
        {kColumnType, -1, V{"Zeta", "Alpha", "c.jpg", "a.pdf", "b.png"}},
        {kColumnType, 1, V{"b.png", "a.pdf", "c.jpg", "Zeta", "Alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " order " << c.order);
        // The sort works in place and ties keep their earlier order, so each case needs a fresh
        // listing.
        auto items = Listing();
        SortItemIdentifiers(localization, items, ColumnSort{c.column, c.order});
        EXPECT_EQ(Names(items), c.expected);
    }
}

TEST(CloudBrowserSort, ComparatorsAreConsistentOnRandomListings) {
    Localization localization;
    // The fixed seed gives each run of a build the same pool, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<TavexAssetraSVBItemIdentifierPtr> pool;
    for (int i = 0; i < 40; ++i) {
        // Five name endings, three sizes and two types among 40 items make ties frequent, while
        // the index keeps the paths distinct. The assets have no creation date, so DateSort is
        // tried on missing dates.
        const std::string n = std::to_string(random() % 5);
        if (random() % 3 == 0)
            pool.push_back(FolderIdentifier("files/f" + std::to_string(i), "F" + n));
        else
            pool.push_back(AssetIdentifier("files/a" + std::to_string(i),
                                           R"({"name": "A)" + n + R"(", "size": )" + std::to_string(random() % 3) +
                                               R"(, "type": "image/)" + (random() % 2 ? "png" : "gif") + R"("})"));
    }
    for (auto compare : {NameSort, TypeSort, SizeSort, DateSort})
        for (int order : {-1, 1})
            for (const auto& a : pool)
                for (const auto& b : pool) {
                    const int ab = compare(localization, *a, *b, order), ba = compare(localization, *b, *a, order);
                    // Swapping the arguments must flip the sign exactly, and ties must be 0 both
                    // ways; a sort given contradictory answers has no defined order.
                    ASSERT_EQ(ab, -ba) << a->getName() << " " << b->getName();
                    if (a == b) {
                        ASSERT_EQ(ab, 0);
                    }
                    // A folder precedes an asset whichever order is asked for, so the expected
                    // sign does not depend on it. TypeSort is exempt because it ranks folders by
                    // their label.
                    if (compare != TypeSort && a->isCollection() != b->isCollection()) {
                        ASSERT_EQ(ab, a->isCollection() ? -1 : 1);
                    }
                }
}

}  // namespace
