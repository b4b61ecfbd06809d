/*
 * Writes archives through KPXZipArchiver and reads them back three ways: with ListArchive, as raw
 * bytes at known offsets, and with the unzip tools where they are installed. The tests cover the
 * order and method of entries, the error codes, the refusal of links, and what is on disk when an
 * archiver is released without a close. The calls follow the order the archiver needs: open, then
 * entries, then close; FailuresAreError512 breaks that order on purpose.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

#include "framework/Classes/model/zippy/kpx_zip_archiver.h"
#include "framework/Classes/model/zippy/tests/zip_test_support.h"

namespace kpx::zippy::testing {
namespace {

// The length is passed because the second byte is zero: a string built from the literal alone
// would end after one byte.
std::string EmptyDeflateStream() {
    // What raw deflate makes of nothing, at any level.
    return std::string("\x03\x00", 2);
}

TEST(KPXZipArchiver, EntriesFromMemoryFilesAndFolders) {
    const std::string archive = InHome("a.zip");
    WriteText(InHome("src/empty.txt"), "");
    WriteText(InHome("src/page.fxg"), "<Graphic version=\"2.0\"/>");
    WriteText(InHome("thumbs/768.png"), NoiseText(5000));
    // The archiver itself keeps hidden files; leaving some out is the container's business.
    WriteText(InHome("thumbs/.hidden"), "kept inside folders");
    WriteText(InHome("thumbs/deeper/x"), "x");
    std::filesystem::create_directories(InHome("emptyFolder"));

    auto archiver = KPXZipArchiver::zipArchiver();
    EXPECT_EQ(archiver->compressionLevel(), -1);
    // Set before any entry begins, since the level is read each time a deflated entry is put.
    archiver->setCompressionLevel(4);
    ASSERT_EQ(archiver->open(archive), nullptr);
    EXPECT_EQ(archiver->putStoredEntryData("stored", ns::Data{'h', 'i'}), nullptr);
    EXPECT_EQ(archiver->putStoredEntryData("storedEmpty", {}), nullptr);
    // Succeeds and adds nothing, so the entry count below does not include it.
    EXPECT_EQ(archiver->addItemName(InHome("nothing-here"), "nothing"), nullptr);
    EXPECT_EQ(archiver->addFileName(InHome("src/empty.txt"), "empty.txt"), nullptr);
    EXPECT_EQ(archiver->addItemName(InHome("src/page.fxg"), "page.fxg"), nullptr);
    EXPECT_EQ(archiver->addItemName(InHome("emptyFolder"), "empty"), nullptr);
    EXPECT_EQ(archiver->addItemName(InHome("thumbs"), "thumbs"), nullptr);
    // One entry may be filled in several steps, here from memory and then from a file. Its content
    // is the pieces joined: "ab" followed by the text of page.fxg.
    EXPECT_EQ(archiver->putDeflatedEntry("pieces"), nullptr);
    EXPECT_EQ(archiver->writeData(ns::Data{'a', 'b'}), nullptr);
    EXPECT_EQ(archiver->writeFile(InHome("src/page.fxg")), nullptr);
    EXPECT_EQ(archiver->closeEntry(), nullptr);
    ASSERT_EQ(archiver->close(), nullptr);

    std::vector<ListedEntry> entries = ListArchive(archive);
    std::map<std::string, ListedEntry> byName;
    for (const auto& e : entries) byName[e.name] = e;
    // Eleven: two stored, two single files, the empty folder, "thumbs/" with its four items below,
    // and "pieces".
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_EQ(entries[0].name, "stored");
    EXPECT_EQ(entries[1].name, "storedEmpty");
    EXPECT_EQ(entries[2].name, "empty.txt");
    EXPECT_EQ(entries[3].name, "page.fxg");
    EXPECT_EQ(entries[4].name, "empty/");
    EXPECT_EQ(entries[5].name, "thumbs/");
    // Only the first six names and the last have a fixed place. What lies inside thumbs/ comes in
    // the order the file system lists it, so those entries are looked up by name.
    EXPECT_EQ(entries.back().name, "pieces");

    struct Expect { std::string name; int method; std::string content; };
    const Expect expected[] = {
        {"stored", 0, "hi"},
        {"storedEmpty", 0, ""},
        {"empty.txt", 8, ""},
        {"page.fxg", 8, "<Graphic version=\"2.0\"/>"},
        {"empty/", 0, ""},
        {"thumbs/", 0, ""},
        {"thumbs/768.png", 8, NoiseText(5000)},
        {"thumbs/.hidden", 8, "kept inside folders"},
        {"thumbs/deeper/", 0, ""},
        {"thumbs/deeper/x", 8, "x"},
        {"pieces", 8, "ab<Graphic version=\"2.0\"/>"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        // Has to stop the test, because byName[...] would create an empty entry for a missing
        // name.
        ASSERT_EQ(byName.count(e.name), 1u);
        EXPECT_EQ(byName[e.name].method, e.method);
        EXPECT_EQ(byName[e.name].content, e.content);
    }
    EXPECT_EQ(byName["empty.txt"].compressedSize, 2u);
    std::string raw = ReadText(archive);
    // The data follows the 30-byte local header and the nine characters of "empty.txt".
    EXPECT_EQ(raw.substr(byName["empty.txt"].localHeaderOffset + 30 + 9, 2), EmptyDeflateStream());
}

TEST(KPXZipArchiver, FolderEntriesComeBeforeTheirContents) {
    WriteText(InHome("doc/thumbs/768.png"), "png");
    auto archiver = KPXZipArchiver::zipArchiver();
    ASSERT_EQ(archiver->open(InHome("t.zip")), nullptr);
    // The entry name is given apart from the path, so "doc" does not appear in the archive.
    ASSERT_EQ(archiver->addDirectoryName(InHome("doc/thumbs"), "thumbs"), nullptr);
    ASSERT_EQ(archiver->close(), nullptr);
    EXPECT_EQ(Names(ListArchive(InHome("t.zip"))), (std::vector<std::string>{"thumbs/", "thumbs/768.png"}));
}

TEST(KPXZipArchiver, ClassConveniences) {
    ns::ErrorPtr error;
    ASSERT_TRUE(KPXZipArchiver::createEmptyArchive(InHome("empty.zip"), &error));
    // An archive without entries is just the end record of the central directory, 22 bytes without
    // a comment.
    EXPECT_EQ(std::filesystem::file_size(InHome("empty.zip")), 22u);

    WriteText(InHome("item/a.txt"), "alpha");
    ASSERT_TRUE(KPXZipArchiver::createArchiveFromItem(InHome("item.zip"), InHome("item"), &error));
    EXPECT_EQ(Names(ListArchive(InHome("item.zip"))), (std::vector<std::string>{"item/", "item/a.txt"}));

    // Parent folders are not created here, unlike when a container is packed.
    EXPECT_FALSE(KPXZipArchiver::createEmptyArchive(InHome("no/such/folder/e.zip"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
    EXPECT_EQ(error->code(), 512);
}

TEST(KPXZipArchiver, FailuresAreError512) {
    // Without an open archive both closing and writing must fail with an error and not crash.
    auto neverOpened = KPXZipArchiver::zipArchiver();
    EXPECT_EQ(neverOpened->close()->code(), 512);
    EXPECT_EQ(neverOpened->writeData(ns::Data{1})->code(), 512);

    auto archiver = KPXZipArchiver::zipArchiver();
    ASSERT_EQ(archiver->open(InHome("f.zip")), nullptr);
    EXPECT_EQ(archiver->open(InHome("g.zip"))->code(), 512) << "one archive per archiver";
    EXPECT_EQ(archiver->writeData(ns::Data{1})->code(), 512) << "no entry open";
    EXPECT_EQ(archiver->addFileName(InHome("missing"), "missing")->code(), 512);
    // The failures above do not disable the archiver: a new entry can still be begun.
    EXPECT_EQ(archiver->putDeflatedEntry("x"), nullptr);
    EXPECT_EQ(archiver->writeFile(InHome("missing"))->code(), 512);
    EXPECT_EQ(KPXZipArchiver::zipArchiver()->open(InHome("no/folder/x.zip"))->code(), 512);
}

TEST(KPXZipArchiver, UnreadableFileFailsInsteadOfShorteningTheEntry) {
    // Reading /proc/self/mem at offset 0 fails with EIO, where a plain copy would see an empty file.
    if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc";
    auto archiver = KPXZipArchiver::zipArchiver();
    ASSERT_EQ(archiver->open(InHome("r.zip")), nullptr);
    ASSERT_EQ(archiver->putDeflatedEntry("mem"), nullptr);
    // The path is given to writeFile directly, so the read error itself is tested and not the walk
    // through a folder.
    ns::ErrorPtr error = archiver->writeFile("/proc/self/mem");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 512);
}

TEST(KPXZipArchiver, SymbolicLinksAreRefusedNeverFollowed) {
    WriteText(InHome("outside/secret.txt"), "not in the folder");
    struct Case { const char* what; std::string target; };
    // Being refused must not depend on the target. A followed link to an ancestor would lead back
    // into the folder without end, and a dangling one would look like a missing item and be
    // dropped in silence.
    const Case cases[] = {
        {"link to a file outside", InHome("outside/secret.txt")},
        {"link to an ancestor", InHome("")},
        {"dangling link", InHome("nowhere")},
        {"link to a file inside", "a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(InHome("folder"));
        WriteText(InHome("folder/a.txt"), "a");
        std::filesystem::create_directories(InHome("folder/sub"));
        std::filesystem::create_symlink(c.target, InHome("folder/sub/link"));

        auto archiver = KPXZipArchiver::zipArchiver();
        ASSERT_EQ(archiver->open(InHome("l.zip")), nullptr);
        ns::ErrorPtr error = archiver->addItemName(InHome("folder"), "folder");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 512);
        // The link lies two folders below the item, so this also shows that the error passes up
        // through the recursion with the link's own path.
        EXPECT_EQ(error->userInfo().at(ns::NSFilePathErrorKey).stringValue(), InHome("folder/sub/link"));
        // Closed in spite of the error, to give the archive a directory; ListArchive finds no
        // entries without one, and the checks below would test nothing.
        archiver->close();
        for (const auto& entry : ListArchive(InHome("l.zip"))) {
            EXPECT_EQ(entry.content.find("not in the folder"), std::string::npos) << entry.name;
            EXPECT_EQ(entry.name.find("link"), std::string::npos) << entry.name;
        }

        // The link itself, given as the item.
        auto direct = KPXZipArchiver::zipArchiver();
        ASSERT_EQ(direct->open(InHome("d.zip")), nullptr);
        ASSERT_TRUE(direct->addItemName(InHome("folder/sub/link"), "link"));
        // Calling addFileName directly passes by the lstat in addItemName, so the refusal has to
        // come from the reading of the file.
        EXPECT_EQ(direct->addFileName(InHome("folder/sub/link"), "link")->code(), 512) << "a file is never read through a link";
        direct->close();
    }
}

TEST(KPXZipArchiver, ReleasedUnclosedLeavesNoDirectory) {
    {
        auto archiver = KPXZipArchiver::zipArchiver();
        ASSERT_EQ(archiver->open(InHome("partial.zip")), nullptr);
        ASSERT_EQ(archiver->putStoredEntryData("a", ns::Data{'x'}), nullptr);
    }
    std::string bytes = ReadText(InHome("partial.zip"));
    // 30 bytes of header, one for the name "a" and one for the data "x". The release adds no
    // directory, so a partial archive cannot be taken for a complete one.
    EXPECT_EQ(bytes.size(), 30u + 1 + 1) << "the local header and data, no central directory";
    EXPECT_TRUE(ListArchive(InHome("partial.zip")).empty());
}

TEST(KPXZipArchiver, AtomicArchiveReplacesOnlyOnClose) {
    const std::string target = InHome("doc.zip");
    WriteText(target, "the old archive");
    {
        auto archiver = KPXZipArchiver::zipArchiver();
        ASSERT_EQ(archiver->openAtomically(target), nullptr);
        ASSERT_EQ(archiver->putStoredEntryData("a", ns::Data{'x'}), nullptr);
        // While the entries are being written the target still has its old bytes.
        EXPECT_EQ(ReadText(target), "the old archive");
    }
    EXPECT_EQ(ReadText(target), "the old archive") << "released without close";
    // Counts what is in the home folder: doc.zip alone, so the temporary file went with the
    // archiver.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Home()), {}), 1) << "no temporary left";

    auto archiver = KPXZipArchiver::zipArchiver();
    ASSERT_EQ(archiver->openAtomically(target), nullptr);
    ASSERT_EQ(archiver->putStoredEntryData("a", ns::Data{'x'}), nullptr);
    ASSERT_EQ(archiver->close(), nullptr);
    EXPECT_EQ(Names(ListArchive(target)), std::vector<std::string>{"a"});
    // After a successful close the temporary file has become the target, so there is again just
    // one file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Home()), {}), 1);
}

TEST(KPXZipArchiver, DesktopToolsAcceptWhatItWrites) {
    if (!HaveTool("unzip") || !HaveTool("zipinfo")) GTEST_SKIP() << "unzip is not installed (scripts/install-deps.sh)";
    WriteText(InHome("tree/page.fxg"), std::string(100000, 'p'));
    WriteText(InHome("tree/thumbs/768.png"), NoiseText(20000));
    WriteText(InHome("tree/thumbs/empty"), "");
    // zlib's default, no compression, fastest, the container's level and the strongest.
    for (int level : {-1, 0, 1, 4, 9}) {
        SCOPED_TRACE(level);
        // Adding one keeps a minus sign out of the name: -1 gives tools0.zip and 9 gives
        // tools10.zip.
        const std::string archive = InHome("tools" + std::to_string(level + 1) + ".zip");
        auto archiver = KPXZipArchiver::zipArchiver();
        archiver->setCompressionLevel(level);
        ASSERT_EQ(archiver->open(archive), nullptr);
        ASSERT_EQ(archiver->putStoredEntryData("mimetype", ns::Data{'a', '/', 'b'}), nullptr);
        ASSERT_EQ(archiver->addItemName(InHome("tree"), "tree"), nullptr);
        ASSERT_EQ(archiver->close(), nullptr);
        CommandResult test = RunCommand("unzip -t " + Quoted(archive));
        EXPECT_EQ(test.status, 0) << test.output;
        // unzip -t unpacks the entries in memory and compares their CRC-32, so this checks
        // contents as well as structure.
        EXPECT_NE(test.output.find("No errors detected"), std::string::npos) << test.output;
        CommandResult info = RunCommand("zipinfo " + Quoted(archive));
        EXPECT_EQ(info.status, 0) << info.output;
        EXPECT_NE(info.output.find("tree/thumbs/768.png"), std::string::npos) << info.output;
    }
}

}  // namespace
}  // namespace kpx::zippy::testing
