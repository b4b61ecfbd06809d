/*
 * Checks how the unarchiver turns a zip into a folder tree and which errors it reports, by running
 * it on real files below the test home. Archives come from the library's own writer or from the
 * zip tool, and some are then patched byte by byte at fixed header offsets so that their records
 * contradict each other. Results are compared as a whole tree or as an error code and path. The
 * cases of a test share the extraction folder F, so loops that compare trees clear it before each
 * run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "framework/Classes/model/zippy/kpx_zip_unarchiver.h"
#include "framework/Classes/model/zippy/tests/zip_test_support.h"
#include "dorvo_build_paths.h"

namespace kpx::zippy::testing {
namespace {

using Tree_t = std::map<std::string, std::string>;

// The unarchiver fails on a folder that does not exist, so the destination has to be made before
// the call.
std::string Folder() {
    std::filesystem::create_directories(InHome("F"));
    return InHome("F");
}

// No error counts as 0, so success and failure can go through the same comparison.
long ErrorCode(const ns::ErrorPtr& error) { return error ? error->code() : 0; }

// Needs a non-null error, so callers assert that first; an error without a path gives an empty
// string.
std::string ErrorPath(const ns::ErrorPtr& error) {
    auto it = error->userInfo().find(ns::NSFilePathErrorKey);
    return it == error->userInfo().end() ? "" : it->second.stringValue();
}

TEST(KPXZipUnarchiver, SkipsDesktopLitterAndNamesOutsideTheFolder) {
    struct Case { const char* what; std::vector<std::pair<std::string, std::string>> entries; Tree_t tree; };
    // The writer drops one leading slash, so "//x" is stored as "/x" and must land as F/x.
    // "a/../../x" climbs out of F and is skipped, and so is "a/..", which names F itself; neither
    // leaves a folder "a" behind. Parents appear without entries of their own, as "b/" does for
    // "b/c.txt".
    const Case cases[] = {
        {"litter", {{"__MACOSX/", ""}, {"__MACOSX/a", "fork"}, {"b/.DS_Store", "ds"}, {"b/c.txt", "c"}},
         {{"b/", ""}, {"b/c.txt", "c"}}},
        {"parent references", {{"../x", "out"}, {"a/../../x", "out"}, {"a/..", "out"}, {"ok", "in"}}, {{"ok", "in"}}},
        {"absolute names land inside", {{"//x", "abs"}}, {{"x", "abs"}}},
        {"folders", {{"d/", ""}, {"e/f/", ""}}, {{"d/", ""}, {"e/", ""}, {"e/f/", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(InHome("F"));
        WriteArchive(InHome("in.zip"), c.entries);
        ns::ErrorPtr error;
        // Skipped entries are not failures: the call still returns true and leaves the error null.
        EXPECT_TRUE(KPXZipUnarchiver::extractArchiveIntoDir(InHome("in.zip"), Folder(), &error));
        EXPECT_EQ(error, nullptr);
        EXPECT_EQ(Tree(InHome("F")), c.tree);
        // "../x" taken from F would end up here, beside the folder, where the tree comparison does
        // not look.
        EXPECT_FALSE(std::filesystem::exists(InHome("x")));
    }
}

TEST(KPXZipUnarchiver, Failures) {
    WriteText(InHome("not.zip"), "this is not a zip archive");
    WriteArchive(InHome("file-in-the-way.zip"), {{"d/", ""}});
    // 0xC3 opens a two-byte UTF-8 sequence, and the name ends before the second byte.
    WriteArchive(InHome("bad-utf8.zip"), {{"caf\xC3", "x"}});
    WriteArchive(InHome("empty-name.zip"), {{"", "x"}});
    WriteText(InHome("a-file"), "");

    struct Case { const char* what; std::string archive; std::string folder; long code; std::string path; };
    // The two rows with a bad folder pass not.zip, which with a good folder gives 259 and its own
    // path. Code 4 with the folder's path shows that the folder is checked first. When a single
    // entry is at fault, the path is still that of the archive.
    const Case cases[] = {
        {"missing archive", InHome("missing.zip"), Folder(), 4, InHome("missing.zip")},
        {"missing folder", InHome("not.zip"), InHome("nowhere"), 4, InHome("nowhere")},
        {"folder is a file", InHome("not.zip"), InHome("a-file"), 4, InHome("a-file")},
        {"not a zip", InHome("not.zip"), Folder(), 259, InHome("not.zip")},
        {"file where a folder goes", InHome("file-in-the-way.zip"), Folder(), 256, InHome("file-in-the-way.zip")},
        {"name not UTF-8", InHome("bad-utf8.zip"), Folder(), 256, InHome("bad-utf8.zip")},
        {"empty name", InHome("empty-name.zip"), Folder(), 256, InHome("empty-name.zip")},
    };
    // Puts a file where the entry "d/" needs a folder. This loop does not clear F, so the file
    // stays in the way.
    WriteText(InHome("F/d"), "a file named d");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ns::ErrorPtr error;
        EXPECT_FALSE(KPXZipUnarchiver::extractArchiveIntoDir(c.archive, c.folder, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(ErrorPath(error), c.path);
        // The error pointer is optional: the same call must fail in the same way without one.
        EXPECT_FALSE(KPXZipUnarchiver::extractArchiveIntoDir(c.archive, c.folder, nullptr));
    }
}

// Offsets into an archive with one entry, for damaging it.
struct OneEntry {
    std::string bytes;
    // Offset of the first central directory header, counted from the start of the archive.
    std::size_t central;
};

OneEntry OneEntryArchive(const std::string& content, bool compress) {
    WriteArchive(InHome("one.zip"), {{"page.fxg", content}}, compress);
    OneEntry result{ReadText(InHome("one.zip")), 0};
    std::vector<std::uint8_t> b(result.bytes.begin(), result.bytes.end());
    // Without an archive comment the end record is the last 22 bytes, and its field at 16 holds
    // the directory offset. In a file of 1000 bytes that field is read at 994.
    result.central = U32(b, b.size() - 22 + 16);
    return result;
}

TEST(KPXZipUnarchiver, DuplicateNamesFailTheExtractionBeforeAnythingIsWritten) {
    // Other tools take the last copy of a name: which document the container holds would depend on who opens it.
    WriteArchive(InHome("dup.zip"), {{"a", "first"}, {"m", "middle"}, {"b", "second"}});
    std::string bytes = ReadText(InHome("dup.zip"));
    std::vector<std::uint8_t> b(bytes.begin(), bytes.end());
    std::size_t central = U32(b, b.size() - 22 + 16);
    // Each central header takes 46 bytes plus a one-letter name here, so the third one starts 94
    // bytes into the directory.
    const std::size_t lastCentral = central + 2 * (46 + 1);
    bytes[lastCentral + 46] = 'a';
    // The field at 42 gives the entry's local header offset, and the name follows that header's 30
    // fixed bytes. Both copies of the name change, so the two headers still agree and only the
    // duplicate is left to object to.
    bytes[U32(b, lastCentral + 42) + 30] = 'a';
    WriteText(InHome("dup.zip"), bytes);
    ns::ErrorPtr error;
    EXPECT_FALSE(KPXZipUnarchiver::extractArchiveIntoDir(InHome("dup.zip"), Folder(), &error));
    EXPECT_EQ(ErrorCode(error), 259);
    // F is not cleared in this test, so the empty tree also depends on no earlier files being
    // there.
    EXPECT_EQ(Tree(InHome("F")), Tree_t{});
}

TEST(KPXZipUnarchiver, DamagedEntriesFailTheExtraction) {
    // The text must be long enough for the offsets below: more than 100 bytes stored and more than
    // 40 deflated.
    const std::string content = ReadText(std::string(DORVO_SOURCE_DIR) + "/framework/Classes/model/zippy/impl/zip_file_writer.cpp");
    struct Case { const char* what; bool compress; std::function<void(OneEntry&)> damage; };
    // 30 + 8 steps over the local header and the name "page.fxg", so 40 and 100 count into the
    // data. In the central header 16 is the CRC, 20 the compressed size and 24 the full size. The
    // XOR cases keep the file length, so the other offsets stay valid.
    const Case cases[] = {
        {"deflate data flipped", true, [](OneEntry& a) { a.bytes[30 + 8 + 40] ^= 0x20; }},
        {"deflate data cut short", true, [](OneEntry& a) {
             // Drop compressed bytes but keep the directory consistent with where things now are.
             std::vector<std::uint8_t> b(a.bytes.begin(), a.bytes.end());
             std::size_t cut = 20;
             std::size_t dataEnd = a.central;
             b.erase(b.begin() + static_cast<long>(dataEnd - cut), b.begin() + static_cast<long>(dataEnd));
             std::uint32_t newCentral = static_cast<std::uint32_t>(a.central - cut);
             // The end record moved up with the cut, so it is found from the new size; the offset
             // is written lowest byte first.
             for (int i = 0; i < 4; ++i) b[b.size() - 22 + 16 + i] = static_cast<std::uint8_t>(newCentral >> (8 * i));
             a.bytes.assign(b.begin(), b.end());
         }},
        {"stored byte flipped", false, [](OneEntry& a) { a.bytes[30 + 8 + 100] ^= 1; }},
        {"central CRC wrong", false, [](OneEntry& a) { a.bytes[a.central + 16] ^= 1; }},
        {"central size wrong", true, [](OneEntry& a) { a.bytes[a.central + 24] ^= 4; }},
        {"central compressed size wrong", true, [](OneEntry& a) { a.bytes[a.central + 20] ^= 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneEntry archive = OneEntryArchive(content, c.compress);
        c.damage(archive);
        WriteText(InHome("damaged.zip"), archive.bytes);
        std::filesystem::remove_all(InHome("F"));
        ns::ErrorPtr error;
        EXPECT_FALSE(KPXZipUnarchiver::extractArchiveIntoDir(InHome("damaged.zip"), Folder(), &error));
        EXPECT_EQ(ErrorCode(error), 259);
    }
    // The undamaged archive extracts.
    WriteArchive(InHome("whole.zip"), {{"page.fxg", content}});
    std::filesystem::remove_all(InHome("F"));
    EXPECT_TRUE(KPXZipUnarchiver::extractArchiveIntoDir(InHome("whole.zip"), Folder(), nullptr));
    EXPECT_EQ(ReadText(InHome("F/page.fxg")), content);
}

TEST(KPXZipUnarchiver, LimitsStopZipBombs) {
    const std::string zeros(300000, '\0');
    WriteArchive(InHome("bomb.zip"), {{"a", zeros}, {"b", zeros}, {"c", zeros}});
    EXPECT_LT(std::filesystem::file_size(InHome("bomb.zip")), 3000u);

    struct Case { std::uint32_t maxEntries; std::uint64_t maxBytes; bool ok; };
    // Three entries of 300000 bytes make 900000, which a limit of 900000 allows and 899999 does
    // not. With 1 << 30 bytes only the count decides: 3 entries fit a limit of 3 but not of 2.
    const Case cases[] = {
        {10, 900000, true},
        {10, 899999, false},
        {3, 1 << 30, true},
        {2, 1 << 30, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(InHome("F"));
        ns::ErrorPtr error;
        EXPECT_EQ(KPXZipUnarchiver::extractArchiveIntoDir(InHome("bomb.zip"), Folder(), {c.maxEntries, c.maxBytes}, &error), c.ok);
        EXPECT_EQ(ErrorCode(error), c.ok ? 0 : 256);
        if (!c.ok) {
            EXPECT_TRUE(Tree(InHome("F")).empty()) << "refused before writing";
        }
    }
}

TEST(KPXZipUnarchiver, LocalHeaderClaimingMoreThanTheDirectoryIsRefused) {
    // The directory declares 10 bytes; the local header claims 16 MB of zeros that the data really holds.
    // The entry is refused before its file is even created.
    const std::string zeros(1 << 24, '\0');
    WriteArchive(InHome("liar.zip"), {{"a", zeros}});
    std::string bytes = ReadText(InHome("liar.zip"));
    std::vector<std::uint8_t> b(bytes.begin(), bytes.end());
    std::size_t central = U32(b, b.size() - 22 + 16);
    // The size 16777216 is stored as 00 00 00 01; these two lines turn it into 0A 00 00 00, which
    // is 10.
    bytes[central + 24] = 10;
    bytes[central + 25] = bytes[central + 26] = bytes[central + 27] = 0;
    WriteText(InHome("liar.zip"), bytes);
    ns::ErrorPtr error;
    // The declared 10 bytes are within the limit of 1048576, so the limit is not what refuses the
    // entry; hence 259 and not the 256 of an exceeded limit.
    EXPECT_FALSE(KPXZipUnarchiver::extractArchiveIntoDir(InHome("liar.zip"), Folder(), {10, 1 << 20}, &error));
    EXPECT_EQ(ErrorCode(error), 259) << "a damaged archive";
    EXPECT_FALSE(std::filesystem::exists(InHome("F/a")));
}

TEST(KPXZipUnarchiver, ReadsWhatDesktopZipWrites) {
    if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed (scripts/install-deps.sh)";
    WriteText(InHome("src/page.fxg"), std::string(50000, 'q'));
    WriteText(InHome("src/thumbs/768.png"), NoiseText(3000));
    // Zipping from inside src makes the names relative to it, and the archive lands beside src, so
    // it is not part of the tree compared below.
    CommandResult made = RunCommand("cd " + Quoted(InHome("src")) + " && zip -q -r -4 ../desk.zip page.fxg thumbs");
    ASSERT_EQ(made.status, 0) << made.output;
    ASSERT_TRUE(KPXZipUnarchiver::extractArchiveIntoDir(InHome("desk.zip"), Folder(), nullptr));
    EXPECT_EQ(Tree(InHome("F")), Tree(InHome("src")));
}

}  // namespace
}  // namespace kpx::zippy::testing
