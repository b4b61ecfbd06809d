/*
 * Tests how the organizer model finds free titles for new, duplicated and conflicting documents,
 * and how it stores its folder, counter and workflow flag in a dictionary. A fake file system
 * supplies the paths: a title is taken when its path is in the `existing` set, and each lookup is
 * recorded. The title texts come from registered host strings, which a test can replace while the
 * model lives. Suffix stripping and shortening are also compared with independent implementations
 * on random titles, using fixed seeds so that a failure repeats.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/kpx_title_suffix.h"
#include "framework/Classes/model/tests/kpx_fake_file_system.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/strings.h"

namespace {

using kpx::testing::FakeFileSystem;

// The application's texts for the organizer; the duplicate suffix may be replaced, as a language
// pack may replace it.
class ApplicationTitleStrings : public kpx::testing::TestHostStrings {
public:
    // Any value other than "copy" replaces all three duplicate texts at once. They have to agree,
    // because the model strips the suffix from a title and then builds the new one from the two
    // formats.
    std::string duplicateWord = "copy";
    std::string conflictSuffix = "-conflict";

    std::string modelDocumentTitleFormat() const override {
        return kpx::LocalizeZString("$$$/Model/DocumentTitleFormat=Untitled %d");
    }
    std::string modelDuplicateDocumentTitleFormat() const override {
        if (duplicateWord != "copy") return "%@ " + duplicateWord;
        return kpx::LocalizeZString("$$$/Model/DuplicateDocumentTitleFormat=%@ copy");
    }
    std::string modelDuplicateDocumentTitleFormatWithNumber() const override {
        // With the word "(c+)" the formats become "%@ (c+)" and "%@ (c+) %d", and the suffix is
        // "(c+)" without the space.
        if (duplicateWord != "copy") return "%@ " + duplicateWord + " %d";
        return kpx::LocalizeZString("$$$/Model/DuplicateDocumentTitleFormatWithNumber=%@ copy %d");
    }
    std::string modelDuplicateDocumentTitleSuffix() const override {
        if (duplicateWord != "copy") return duplicateWord;
        return kpx::LocalizeZString("$$$/Model/DuplicateDocumentTitleSuffix=copy");
    }
    std::string syncConflictSuffix() const override {
        if (conflictSuffix != "-conflict") return conflictSuffix;
        return kpx::LocalizeZString("$$$/KPXFileSystem/SyncConflictString=-conflict");
    }
};

class OrganizerModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        strings_ = std::make_shared<ApplicationTitleStrings>();
        // Registered before the model is created and withdrawn only after it is released, so the
        // model never runs without its texts.
        kpx::RegisterHostStrings(strings_);
        fileSystem_ = FakeFileSystem::make();
        type_ = KPXDocumentType::createWithExtensionMimeTypeThumbnailFile("dorvo", "application/vnd.tavex.dorvo",
                                                                         "thumbnail.png");
        model_ = KPXOrganizerModel::createWithFileSystemDocumentType(fileSystem_, type_);
    }
    void TearDown() override {
        model_.reset();
        kpx::RegisterHostStrings(nullptr);
    }

    // Documents with these titles in the folder.
    void AddDocuments(const std::string& folder, const std::vector<std::string>& titles) {
        fileSystem_->existing.insert(folder);
        // The root contributes an empty prefix: "Sketch" in "/" becomes "/Sketch.dorvo" and not
        // "//Sketch.dorvo", which would never match a lookup.
        for (const auto& title : titles) fileSystem_->existing.insert((folder == "/" ? "" : folder) + "/" + title + ".dorvo");
    }

    kpx::testing::TextsForTesting texts_;
    std::shared_ptr<ApplicationTitleStrings> strings_;
    std::shared_ptr<FakeFileSystem> fileSystem_;
    std::shared_ptr<KPXDocumentType> type_;
    std::shared_ptr<KPXOrganizerModel> model_;
};

TEST_F(OrganizerModelTest, StartsInTheRootWithCounterOneAndTheWorkflowOn) {
    ASSERT_TRUE(model_->currentFolder());
    EXPECT_EQ(model_->currentFolder()->folder(), fileSystem_->rootFile());
    EXPECT_EQ(model_->nextDocumentTitleSuffix(), 1);
    EXPECT_TRUE(model_->firstSaveWorkflowEnabled());
    EXPECT_EQ(model_->documentType(), type_);
    EXPECT_EQ(model_->fileSystem(), fileSystem_);
}

// The fixture holds its own reference to the file system, so the counter can still be read after
// the model is gone.
TEST_F(OrganizerModelTest, ReleasingTheModelStopsItsFileSystem) {
    EXPECT_EQ(fileSystem_->terminateCount, 0);
    model_.reset();
    EXPECT_EQ(fileSystem_->terminateCount, 1);
}

TEST_F(OrganizerModelTest, DuplicateTitles) {
    struct Case {
        std::string folder;
        std::vector<std::string> present;
        std::string title;
        std::string expected;
    };
    // An existing suffix, with or without a number, is cut off first. A title without one tries
    // the plain "copy" and then 1, 2 and so on; a title that had one goes straight to the numbers,
    // starting at 1 whatever number it carried, so "Sketch copy 7" gives "Sketch copy 1". The
    // suffix needs a stem before it, exactly one space before the number, and the end of the title
    // after it. Only the last one is cut: "Sketch copy 2 copy 3" keeps "Sketch copy 2".
    const std::vector<Case> cases = {
        {"/", {}, "Sketch", "Sketch copy"},
        {"/", {"Sketch", "Sketch copy"}, "Sketch", "Sketch copy 1"},
        {"/", {"Sketch copy", "Sketch copy 1"}, "Sketch", "Sketch copy 2"},
        {"/", {}, "Sketch copy", "Sketch copy 1"},
        {"/", {}, "Sketch copy 7", "Sketch copy 1"},
        {"/", {}, "Sketch COPY 3", "Sketch copy 1"},
        {"/", {"Sketch copy 1"}, "Sketch COPY 3", "Sketch copy 2"},
        {"/", {}, "copy", "copy copy"},
        {"/", {}, "Sketch copyist", "Sketch copyist copy"},
        {"/", {}, "Sketch copy x", "Sketch copy x copy"},
        {"/", {}, "Sketch copy  2", "Sketch copy  2 copy"},
        {"/", {}, "Sketch copy 2 copy 3", "Sketch copy 2 copy 1"},
        // A title is free when nothing exists at the path as built, letter case included.
        {"/", {"sketch copy"}, "Sketch", "Sketch copy"},
        // Only the folder asked about counts.
        {"/Folder", {"Sketch copy"}, "Sketch", "Sketch copy 1"},
        {"/Other", {}, "Sketch", "Sketch copy"},
    };
    AddDocuments("/Other", {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + " in " + c.folder);
        // The set is copied before each row and put back after it, so that one row's documents
        // don't occupy titles in the next.
        auto saved = fileSystem_->existing;
        AddDocuments(c.folder, c.present);
        // Puts the wanted title into a neighbouring folder, which must not affect the answer for
        // "/Other".
        if (c.folder == "/Other") AddDocuments("/Folder", {"Sketch copy"});
        EXPECT_EQ(model_->duplicateDocumentTitleInFolderWithOriginalFileName(fileSystem_->fileAtPath(c.folder), c.title),
                  c.expected);
        fileSystem_->existing = saved;
    }
}

TEST_F(OrganizerModelTest, ConflictTitles) {
    auto root = fileSystem_->rootFile();
    // The conflict suffix carries its own hyphen and is joined without a space; a number is still
    // set off by one.
    EXPECT_EQ(model_->conflictDocumentTitleInFolderWithOriginalFileName(root, "Untitled 3"), "Untitled 3-conflict");
    AddDocuments("/", {"Untitled 3-conflict"});
    EXPECT_EQ(model_->conflictDocumentTitleInFolderWithOriginalFileName(root, "Untitled 3"), "Untitled 3-conflict 1");
    // The title already ends in the suffix, so the stem is "Untitled 3" and the first candidate is
    // number 1, not a second "-conflict".
    EXPECT_EQ(model_->conflictDocumentTitleInFolderWithOriginalFileName(root, "Untitled 3-conflict"),
              "Untitled 3-conflict 1");
    AddDocuments("/", {"Untitled 3-conflict 1"});
    // "-CONFLICT 9" is recognised regardless of case and cut off. Number 1 is taken by now, so 2
    // follows, and the suffix appears in its registered spelling.
    EXPECT_EQ(model_->conflictDocumentTitleInFolderWithOriginalFileName(root, "Untitled 3-CONFLICT 9"),
              "Untitled 3-conflict 2");
}

// A translated suffix is text, not a pattern and not a format.
TEST_F(OrganizerModelTest, SuffixesAreTakenLiterally) {
    auto root = fileSystem_->rootFile();
    // Changed after the model was created: the model has to ask for its texts on each call and not
    // keep them from construction.
    strings_->duplicateWord = "(c+)";
    EXPECT_EQ(model_->duplicateDocumentTitleInFolderWithOriginalFileName(root, "Sketch (c+)"), "Sketch (c+) 1");
    // " (C+) 4" is cut off without regard to case, leaving "Sketch"; numbering then starts at 1
    // with the suffix as registered.
    EXPECT_EQ(model_->duplicateDocumentTitleInFolderWithOriginalFileName(root, "Sketch (C+) 4"), "Sketch (c+) 1");
    // As a pattern, " (c+)" would match " ccc" and cut the title back to "Sketch".
    EXPECT_EQ(model_->duplicateDocumentTitleInFolderWithOriginalFileName(root, "Sketch ccc"), "Sketch ccc (c+)");
    EXPECT_EQ(model_->duplicateDocumentTitleInFolderWithOriginalFileName(root, "Sketch c"), "Sketch c (c+)");

    // Contains both a format placeholder and pattern characters. Used as a format, "%d" would
    // swallow the number; here it has to survive, with the number added after it, as in "A-%d.*
    // 1".
    strings_->conflictSuffix = "-%d.*";
    EXPECT_EQ(model_->conflictDocumentTitleInFolderWithOriginalFileName(root, "A"), "A-%d.*");
    AddDocuments("/", {"A-%d.*"});
    EXPECT_EQ(model_->conflictDocumentTitleInFolderWithOriginalFileName(root, "A"), "A-%d.* 1");
    // " 12" and "-%D.*" are removed together, leaving "Ab", and the numbers begin again at 1.
    EXPECT_EQ(model_->conflictDocumentTitleInFolderWithOriginalFileName(root, "Ab-%D.* 12"), "Ab-%d.* 1");
    EXPECT_EQ(model_->conflictDocumentTitleInFolderWithOriginalFileName(root, "Abd"), "Abd-%d.*");
}

TEST_F(OrganizerModelTest, LongTitlesLoseWholeCharactersFromTheStem) {
    auto root = fileSystem_->rootFile();
    // 199 units plus the 5 of " copy" make 204, four over the limit of 200, so 195 letters remain.
    const std::string plain(199, 'a');
    const std::string copy = model_->duplicateDocumentTitleInFolderWithOriginalFileName(root, plain);
    EXPECT_EQ(copy, std::string(195, 'a') + " copy");

    // 196 + 2 + 1 = 199 code units; the emoji must go whole to reach 200.
    const std::string emoji = "\xF0\x9F\x98\x80";
    // With " copy" the title has 204 units. Dropping the "b" leaves 203 and dropping the emoji
    // 201, so one more letter has to go, which leaves 195.
    const std::string withEmoji = std::string(196, 'a') + emoji + "b";
    const std::string emojiCopy = model_->duplicateDocumentTitleInFolderWithOriginalFileName(root, withEmoji);
    EXPECT_EQ(emojiCopy, std::string(195, 'a') + " copy");
    EXPECT_EQ(ns::utf16Length(emojiCopy), 200u);
    // 193 + 2 + 3 = 198: dropping "dcb" is enough, and the pair stays whole.
    const std::string endsInEmoji = std::string(193, 'a') + emoji + "bcd";
    EXPECT_EQ(model_->duplicateDocumentTitleInFolderWithOriginalFileName(root, endsInEmoji),
              std::string(193, 'a') + emoji + " copy");

    // Numbered candidates are shortened further.
    AddDocuments("/", {copy});
    // The shortened " copy" title is now taken. " copy 1" needs 7 units, so the stem shrinks to
    // 193.
    EXPECT_EQ(model_->duplicateDocumentTitleInFolderWithOriginalFileName(root, plain), std::string(193, 'a') + " copy 1");

    // A format that is too long on its own leaves no stem to shorten.
    EXPECT_TRUE(kpx::isGuidString(
        model_->generateUniqueFileName(root, "Sketch", std::string(201, 'x') + "%@", "%@ %d", " copy")));
}

// Against an independent oracle: the longest stem prefix, in whole code points, that fits.
TEST_F(OrganizerModelTest, ShorteningKeepsTheLongestWholePrefixOnRandomTitles) {
    auto root = fileSystem_->rootFile();
    // The pieces are one to four bytes long, so byte length and the UTF-16 length that the limit
    // is measured in drift apart. None contains a "c", so no title can end in the suffix and the
    // expected result is a prefix plus " copy".
    const std::vector<std::string> pieces = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xF0\x9F\x91\x8D", " "};
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string title = "x";
        while (ns::utf16Length(title) < 150 + random() % 120) title += pieces[random() % pieces.size()];
        const std::string result = model_->duplicateDocumentTitleInFolderWithOriginalFileName(root, title);
        SCOPED_TRACE(title);
        // A cut through the middle of a character would leave broken UTF-8.
        ASSERT_TRUE(ns::isValidUtf8(result));
        std::u32string codePoints = ns::toUtf32(title);
        std::string expected;
        // Counts down from the full length to 0. The decrement happens inside the test, so the
        // unsigned index is never used after passing zero. The first prefix that fits is the
        // longest one.
        for (std::size_t keep = codePoints.size() + 1; keep-- > 0;) {
            expected = ns::fromUtf32(codePoints.substr(0, keep)) + " copy";
            if (ns::utf16Length(expected) <= 200) break;
        }
        EXPECT_EQ(result, expected);
    }
}

// The suffix rule against the standard library's regular expressions with the suffix escaped.
TEST(TitleSuffixTest, MatchesAnEscapedCaseInsensitivePatternOnRandomTitles) {
    // Mixes letter case, spaces, digits and pattern characters, so that short random texts often
    // contain the suffix or something close to it.
    const std::vector<std::string> alphabet = {"a", "C", "c", " ", "1", "2", "(", "+", ")", "."};
    std::mt19937 random(11);
    auto randomText = [&](std::size_t maxLength) {
        std::string text;
        for (std::size_t n = random() % (maxLength + 1); n > 0; --n) text += alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 1500; ++round) {
        const std::string suffix = randomText(3);
        const std::string title = randomText(10);
        std::string escaped;
        for (char c : suffix) {
            // Puts a backslash before each pattern character, so "(+" becomes "\(\+" and matches
            // only itself.
            if (std::string("^$\\.*+?()[]{}|").find(c) != std::string::npos) escaped += '\\';
            escaped += c;
        }
        // The suffix, then optionally one space and digits, then the end of the title.
        const std::regex pattern(escaped + "( [0-9]+)?$", std::regex::icase);
        std::smatch match;
        std::optional<std::string> expected;
        // The search returns the leftmost match, so the longest possible tail is cut: title "a1 1"
        // with suffix "1" gives "a", not "a1 ". A match at position 0 would leave no stem and
        // counts as no match.
        if (std::regex_search(title, match, pattern) && match.position(0) > 0) expected = title.substr(0, match.position(0));
        EXPECT_EQ(kpx::StemBeforeTitleSuffix(title, suffix), expected) << "title \"" << title << "\" suffix \"" << suffix << "\"";
    }
}

// The random test uses ASCII letters only. Here the capital and small letter differ in their UTF-8
// bytes, so lowering ASCII letters alone would miss the suffix.
TEST(TitleSuffixTest, IgnoresCaseBeyondAscii) {
    EXPECT_EQ(kpx::StemBeforeTitleSuffix("Skizze KOPIE \xC3\x84 3", " kopie \xC3\xA4"), "Skizze");
}

TEST_F(OrganizerModelTest, NewDocumentTitlesUseUpTheCounter) {
    auto root = fileSystem_->rootFile();
    const std::string format = strings_->modelDocumentTitleFormat();
    AddDocuments("/", {"Untitled 1", "Untitled 2", "Untitled 3", "Untitled 4", "Untitled 5"});
    model_->setNextDocumentTitleSuffix(3);
    // The counter starts at 3; 3, 4 and 5 are taken, so 6 is used and 7 is stored for next time.
    EXPECT_EQ(model_->nextDocumentTitleInFolderWithFormat(root, format), "Untitled 6");
    EXPECT_EQ(model_->nextDocumentTitleSuffix(), 7);
    // Gaps are not filled.
    fileSystem_->existing.erase("/Untitled 2.dorvo");
    // The search goes on from the stored counter, so the freed number 2 is not considered.
    EXPECT_EQ(model_->nextDocumentTitleInFolderWithFormat(root, format), "Untitled 7");
    EXPECT_EQ(model_->nextDocumentTitleSuffix(), 8);
}

TEST_F(OrganizerModelTest, TheCounterNeitherWrapsNorOverflows) {
    auto root = fileSystem_->rootFile();
    // 2^40 does not fit the 32-bit counter. It is clamped to the maximum; plain truncation would
    // give 0.
    model_->fromDictionary({{"nextDocumentTitleSuffix", ns::Value(std::int64_t{1} << 40)}});
    EXPECT_EQ(model_->nextDocumentTitleSuffix(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(model_->nextDocumentTitleInFolderWithFormat(root, "Untitled %d"), "Untitled 2147483647");
    // The largest number can be handed out, but the counter then stays where it is and does not
    // wrap to a negative value.
    EXPECT_EQ(model_->nextDocumentTitleSuffix(), std::numeric_limits<std::int32_t>::max());
    AddDocuments("/", {"Untitled 2147483647"});
    // With that last number taken there is no higher candidate, so the title falls back to a guid.
    EXPECT_TRUE(kpx::isGuidString(model_->nextDocumentTitleInFolderWithFormat(root, "Untitled %d")));
}

TEST_F(OrganizerModelTest, EveryCandidateTakenGivesAGuid) {
    auto root = fileSystem_->rootFile();
    fileSystem_->everythingExists = true;
    // Returns how many different paths were looked up since the previous call and empties the log.
    // The set counts repeated lookups once, and the root is left out because it is no candidate
    // title.
    auto triedDocuments = [&] {
        std::set<std::string> paths(fileSystem_->lookedUp.begin(), fileSystem_->lookedUp.end());
        paths.erase("/");
        fileSystem_->lookedUp.clear();
        return paths.size();
    };
    // Discards the lookups made while the fixture was set up.
    triedDocuments();

    EXPECT_TRUE(kpx::isGuidString(model_->nextDocumentTitleInFolderWithFormat(root, "Untitled %d")));
    // Candidates 1 to 1001 were all tried and used up, which leaves the counter at 1002.
    EXPECT_EQ(model_->nextDocumentTitleSuffix(), 1 + 1001);
    EXPECT_EQ(triedDocuments(), 1001u);

    EXPECT_TRUE(kpx::isGuidString(model_->duplicateDocumentTitleInFolderWithOriginalFileName(root, "Sketch")));
    // The plain "Sketch copy" plus the numbers 1 to 1000.
    EXPECT_EQ(triedDocuments(), 1001u);
    EXPECT_TRUE(kpx::isGuidString(model_->duplicateDocumentTitleInFolderWithOriginalFileName(root, "Sketch copy 4")));
    // One fewer, because a title that already has the suffix skips the plain candidate.
    EXPECT_EQ(triedDocuments(), 1000u);
    EXPECT_TRUE(kpx::isGuidString(model_->conflictDocumentTitleInFolderWithOriginalFileName(root, "Untitled")));
    // Conflict titles follow the same scheme: one plain candidate and 1000 numbered ones.
    EXPECT_EQ(triedDocuments(), 1001u);
}

TEST_F(OrganizerModelTest, DictionaryFormRoundTrips) {
    AddDocuments("/Folder", {});
    AddDocuments("/Folder/Inner", {});
    model_->setCurrentFolder(fileSystem_->fileAtPath("/Folder/Inner")->folderIndex());
    model_->setNextDocumentTitleSuffix(42);
    model_->setFirstSaveWorkflowEnabled(false);
    const ns::Dictionary stored = model_->toDictionary();
    // Compared as a whole, so an extra key or a differently typed value fails too; the counter is
    // expected as a 64-bit integer.
    EXPECT_EQ(stored, (ns::Dictionary{{"nextDocumentTitleSuffix", ns::Value(std::int64_t{42})},
                                      {"currentFolderPath", ns::Value("/Folder/Inner")},
                                      {"firstSaveWorkflowEnabled", ns::Value(false)}}));

    // A second model on the same fake file system, where the stored folder still exists and can be
    // found by its path.
    auto restored = KPXOrganizerModel::createWithFileSystemDocumentType(fileSystem_, type_);
    restored->fromDictionary(stored);
    EXPECT_EQ(restored->currentFolder()->folder(), fileSystem_->fileAtPath("/Folder/Inner"));
    EXPECT_EQ(restored->nextDocumentTitleSuffix(), 42);
    EXPECT_FALSE(restored->firstSaveWorkflowEnabled());
    EXPECT_EQ(restored->toDictionary(), stored);
}

TEST_F(OrganizerModelTest, FromDictionaryAppliesOnlyTheKeysPresent) {
    AddDocuments("/Folder", {});
    model_->setCurrentFolder(fileSystem_->fileAtPath("/Folder")->folderIndex());
    model_->setNextDocumentTitleSuffix(5);
    model_->setFirstSaveWorkflowEnabled(false);

    // An empty dictionary resets nothing: the three values set above stay, instead of returning to
    // their defaults.
    model_->fromDictionary({});
    EXPECT_EQ(model_->currentFolder()->folder(), fileSystem_->fileAtPath("/Folder"));
    EXPECT_EQ(model_->nextDocumentTitleSuffix(), 5);
    EXPECT_FALSE(model_->firstSaveWorkflowEnabled());

    model_->fromDictionary({{"firstSaveWorkflowEnabled", ns::Value(true)}});
    EXPECT_TRUE(model_->firstSaveWorkflowEnabled());
    EXPECT_EQ(model_->nextDocumentTitleSuffix(), 5);

    // A stored folder that was deleted meanwhile: the root folder.
    int told = 0;
    // Without the prior option the observer is called once per change, so `told` counts the folder
    // changes.
    auto token = ns::observeKeyPath(model_, "currentFolder", 0, [&](const ns::KeyValueChange&) { ++told; });
    // "/Deleted" is not in `existing`. Unlike a missing key, which keeps the current folder, a
    // path that cannot be found moves the model from "/Folder" to the root, and observers hear of
    // it once.
    model_->fromDictionary({{"currentFolderPath", ns::Value("/Deleted")}});
    EXPECT_EQ(model_->currentFolder()->folder(), fileSystem_->rootFile());
    EXPECT_EQ(told, 1);
}

}  // namespace
