/*
 * Packs real folders into containers, unpacks them and moves files into place, then compares the
 * bytes and folder trees on disk. Most of the failure tests follow one pattern: make a good
 * container or folder, remember it, cause a failure, and check that the old state is intact and
 * that nothing else was left beside it. Failures come from damaged bytes, unreadable items, a file
 * size limit and a small mounted disk. The tests work below the folder that Home() and InHome()
 * name.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "framework/Classes/model/zippy/kpx_ucf_zip_container.h"
#include "framework/Classes/model/zippy/tests/zip_test_support.h"
#include "testing/file_size_limit.h"

namespace kpx::zippy::testing {
namespace {

constexpr const char* kMime = "application/vnd.tavex.dorvo";

// Everything in `folder` except `keep`: what an operation left behind.
std::vector<std::string> Litter(const std::string& folder, const std::vector<std::string>& keep) {
    // Looks at one level only and keeps the file system's order. Callers compare with an empty
    // list, so the order does not matter and a failure prints the names left over.
    std::vector<std::string> found;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::string name = item.path().filename().string();
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) found.push_back(name);
    }
    return found;
}

// A page with text that shrinks well, noise that does not, a subfolder, and a .cache folder that
// packing is expected to leave out.
void MakePage(const std::string& folder) {
    WriteText(folder + "/page.xml", "<page version=\"1\"/>");
    WriteText(folder + "/artwork.fxg", std::string(20000, 'a'));
    WriteText(folder + "/thumbnail.png", NoiseText(3000, 2));
    WriteText(folder + "/thumbs/768.png", NoiseText(9000, 3));
    WriteText(folder + "/.cache/thumbnail.png", "device cache");
}

TEST(KPXUCFZipContainer, MimetypeComesFirstStoredAtOffsetZero) {
    const std::string folder = InHome("doc");
    // This file and the stale "mimetype" below must not reach the container: the first is hidden
    // at the top level, the second would double the entry made from the argument.
    WriteText(folder + "/.hidden", "h");
    WriteText(folder + "/mimetype", "stale/type");
    WriteText(folder + "/a.txt", "alpha");
    WriteText(folder + "/sub/b.txt", "bee");
    KPXUCFZipContainer container(InHome("doc.dorvo"));
    ASSERT_EQ(container.packageFilesMimetypeAtomic(folder, "application/x-test", true), nullptr);

    std::vector<ListedEntry> entries = ListArchive(container.path());
    // Four entries: the new "mimetype", a.txt, sub/ and sub/b.txt.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "mimetype");
    // Method 0 is stored, 8 further down is deflated.
    EXPECT_EQ(entries[0].method, 0);
    EXPECT_EQ(entries[0].localHeaderOffset, 0u);
    EXPECT_EQ(entries[0].content, "application/x-test");
    // The listing order of the folder decides the rest, with sub/ right before its contents.
    std::vector<std::string> rest = Names({entries.begin() + 1, entries.end()});
    auto sub = std::find(rest.begin(), rest.end(), "sub/");
    ASSERT_NE(sub, rest.end());
    // Both checks are needed before the next line may read the entry after "sub/".
    ASSERT_NE(sub + 1, rest.end());
    EXPECT_EQ(*(sub + 1), "sub/b.txt");
    EXPECT_NE(std::find(rest.begin(), rest.end(), "a.txt"), rest.end());
    for (const auto& e : entries) {
        if (e.name == "a.txt" || e.name == "sub/b.txt") {
            EXPECT_EQ(e.method, 8);
        }
    }

    // The byte layout readers of the format rely on: "mimetype" right after a 30-byte header, no extra field.
    std::string raw = ReadText(container.path());
    EXPECT_EQ(raw.substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(raw.substr(30, 8), "mimetype");
    // Offset 28 holds the low byte of the extra field's length. With no extra field the data
    // begins at 30 + 8 = 38, where the 18 characters of the type can be read without unzipping
    // anything.
    EXPECT_EQ(raw[28], 0);
    EXPECT_EQ(raw.substr(38, 18), "application/x-test");
}

TEST(KPXUCFZipContainer, DesktopToolsOpenTheContainer) {
    if (!HaveTool("unzip") || !HaveTool("zipinfo")) GTEST_SKIP() << "unzip is not installed (scripts/install-deps.sh)";
    MakePage(InHome("page"));
    KPXUCFZipContainer container(InHome("page.dorvo"));
    ASSERT_EQ(container.packageFilesMimetypeAtomic(InHome("page"), kMime, true), nullptr);

    CommandResult test = RunCommand("unzip -t " + Quoted(container.path()));
    EXPECT_EQ(test.status, 0) << test.output;
    CommandResult info = RunCommand("zipinfo -1 " + Quoted(container.path()));
    ASSERT_EQ(info.status, 0) << info.output;
    // The nine characters are the name and its line break, so a longer first name starting with
    // "mimetype" would not pass.
    EXPECT_EQ(info.output.substr(0, 9), "mimetype\n") << info.output;
    CommandResult verbose = RunCommand("zipinfo " + Quoted(container.path()) + " mimetype");
    // zipinfo prints "stor" for a stored entry.
    EXPECT_NE(verbose.output.find("stor"), std::string::npos) << verbose.output;

    CommandResult extract = RunCommand("unzip -q " + Quoted(container.path()) + " -d " + Quoted(InHome("out")));
    ASSERT_EQ(extract.status, 0) << extract.output;
    EXPECT_EQ(ReadText(InHome("out/mimetype")), kMime);
    EXPECT_EQ(ReadText(InHome("out/thumbs/768.png")), NoiseText(9000, 3));
    // The folder .cache was in the page but must not have been packed.
    EXPECT_FALSE(std::filesystem::exists(InHome("out/.cache")));
}

// Both modes must give the same result when nothing fails; they differ only in what a failure
// leaves behind.
TEST(KPXUCFZipContainer, RoundTrip) {
    for (bool atomic : {true, false}) {
        SCOPED_TRACE(atomic);
        // The second pass would otherwise start from the folders of the first.
        std::filesystem::remove_all(InHome("page"));
        std::filesystem::remove_all(InHome("copy"));
        MakePage(InHome("page"));
        // Nothing here creates store/, so packing has to make the parent folder itself. In the
        // second pass it replaces the container of the first.
        KPXUCFZipContainer container(InHome("store/page.dorvo"));
        ASSERT_EQ(container.packageFilesMimetypeAtomic(InHome("page"), kMime, atomic), nullptr);
        // The tree comparison below fails if this file survives, which shows that unpacking
        // replaces the folder and does not merge into it.
        WriteText(InHome("copy/stale.txt"), "replaced by the unpack");
        ASSERT_EQ(container.unpackageFilesAtomic(InHome("copy"), atomic), nullptr);

        std::map<std::string, std::string> expected = Tree(InHome("page"));
        // A tree lists a folder under its name with a slash, so both the folder and its file have
        // to go. The unpacked copy gains "mimetype", which comes out as an ordinary file.
        expected.erase(".cache/");
        expected.erase(".cache/thumbnail.png");
        expected["mimetype"] = kMime;
        EXPECT_EQ(Tree(InHome("copy")), expected);
        EXPECT_EQ(Litter(Home(), {"page", "copy", "store"}), std::vector<std::string>{});
        // An atomic pack creates its temporary file beside the container, so store/ is checked for
        // leftovers as well as the home folder.
        EXPECT_EQ(Litter(InHome("store"), {"page.dorvo"}), std::vector<std::string>{});

        // Packing the unpacked folder again does not make a second "mimetype".
        ASSERT_EQ(container.packageFilesMimetypeAtomic(InHome("copy"), kMime, atomic), nullptr);
        std::vector<std::string> names = Names(ListArchive(container.path()));
        EXPECT_EQ(std::count(names.begin(), names.end(), "mimetype"), 1);
    }
}

// A source folder that does not exist counts as empty, and the container's missing parent folders
// are created. The result is still a container that unpacks.
TEST(KPXUCFZipContainer, MissingFolderPacksTheMimetypeAlone) {
    KPXUCFZipContainer container(InHome("deep/missing/parents/x.dorvo"));
    ASSERT_EQ(container.packageFilesMimetypeAtomic(InHome("no-such-folder"), kMime, true), nullptr);
    EXPECT_EQ(Names(ListArchive(container.path())), std::vector<std::string>{"mimetype"});
    ASSERT_EQ(container.unpackageFilesAtomic(InHome("unpacked"), true), nullptr);
    EXPECT_EQ(Tree(InHome("unpacked")), (std::map<std::string, std::string>{{"mimetype", kMime}}));
}

TEST(KPXUCFZipContainer, FailedAtomicPackLeavesTheOldContainer) {
    if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc";
    KPXUCFZipContainer container(InHome("doc.dorvo"));
    MakePage(InHome("page"));
    ASSERT_EQ(container.packageFilesMimetypeAtomic(InHome("page"), kMime, true), nullptr);
    const std::string before = ReadText(container.path());

    // A file of the folder that cannot be read.
    std::filesystem::create_symlink("/proc/self/mem", InHome("page/unreadable"));
    ns::ErrorPtr error = container.packageFilesMimetypeAtomic(InHome("page"), kMime, true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 512);
    // The comparison is of bytes, not entries: the old container may not even be rewritten with
    // equal contents.
    EXPECT_EQ(ReadText(container.path()), before);
    EXPECT_EQ(Litter(Home(), {"doc.dorvo", "page"}), std::vector<std::string>{});

    // Without atomic, the failed pack removes the container.
    EXPECT_TRUE(container.packageFilesMimetypeAtomic(InHome("page"), kMime, false));
    EXPECT_FALSE(std::filesystem::exists(container.path()));
}

// Each case damages a good container in its own way and expects the same outcome: an error with
// the given code, the old folder unchanged and nothing left beside it.
TEST(KPXUCFZipContainer, FailedAtomicUnpackLeavesTheOldFolder) {
    MakePage(InHome("page"));
    KPXUCFZipContainer container(InHome("doc.dorvo"));
    ASSERT_EQ(container.packageFilesMimetypeAtomic(InHome("page"), kMime, true), nullptr);
    ASSERT_EQ(container.unpackageFilesAtomic(InHome("open"), true), nullptr);
    const auto before = Tree(InHome("open"));

    struct Case { const char* what; std::function<void(std::string&)> damage; long code; };
    // "garbage" is shorter than the 22 bytes of the smallest zip. Cutting the file in half loses
    // the directory at its end. Flipping one bit keeps the length, so that damage shows only when
    // the contents are checked.
    const Case cases[] = {
        {"not a container", [](std::string& b) { b = "garbage"; }, 259},
        {"truncated", [](std::string& b) { b.resize(b.size() / 2); }, 259},
        {"entry data damaged", [](std::string& b) { b[b.size() / 3] ^= 0x10; }, 259},
    };
    const std::string good = ReadText(container.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the good bytes, so the damage does not add up.
        std::string bytes = good;
        c.damage(bytes);
        WriteText(container.path(), bytes);
        ns::ErrorPtr error = container.unpackageFilesAtomic(InHome("open"), true);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(Tree(InHome("open")), before);
        EXPECT_EQ(Litter(Home(), {"doc.dorvo", "page", "open"}), std::vector<std::string>{});
    }

    // Without atomic, the failed unpack removes the folder.
    EXPECT_TRUE(container.unpackageFilesAtomic(InHome("open"), false));
    // The container still holds the bytes damaged by the last case, which is what makes this
    // unpack fail.
    EXPECT_FALSE(std::filesystem::exists(InHome("open")));
}

TEST(KPXUCFZipContainer, MissingContainerIsError4WithItsPath) {
    KPXUCFZipContainer container(InHome("absent.dorvo"));
    // The target folder does not exist either, yet the error has to name the container.
    ns::ErrorPtr error = container.unpackageFilesAtomic(InHome("open"), true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
    EXPECT_EQ(error->code(), 4);
    EXPECT_EQ(error->userInfo().at(ns::NSFilePathErrorKey).stringValue(), InHome("absent.dorvo"));
}

TEST(KPXUCFZipContainer, ReplaceMovesFilesAndFoldersIntoPlace) {
    // The replacing call gets both paths as arguments, so the container's own path plays no part.
    KPXUCFZipContainer container(InHome("unused"));
    // An empty target_tree means that the target is expected to be a file holding "new"; otherwise
    // the target is compared as a folder.
    struct Case { const char* what; std::function<void()> setUp; std::string target, source; bool ok; std::map<std::string, std::string> target_tree; };
    // rename(2) alone would refuse the two cases where a folder replaces a filled folder or a
    // file, so these exercise moving the old target aside. The last case fails and must bring back
    // or keep the old folder.
    const Case cases[] = {
        {"file over file", [] { WriteText(InHome("t"), "old"); WriteText(InHome("s"), "new"); }, "t", "s", true, {}},
        {"file into missing parents", [] { WriteText(InHome("s"), "new"); }, "a/b/t", "s", true, {}},
        {"folder over folder", [] { WriteText(InHome("t/old.txt"), "old"); WriteText(InHome("s/new.txt"), "new"); },
         "t", "s", true, {{"new.txt", "new"}}},
        {"folder over file", [] { WriteText(InHome("t"), "old"); WriteText(InHome("s/new.txt"), "new"); },
         "t", "s", true, {{"new.txt", "new"}}},
        {"missing source", [] { WriteText(InHome("t/old.txt"), "old"); }, "t", "s", false, {{"old.txt", "old"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& item : std::filesystem::directory_iterator(Home())) std::filesystem::remove_all(item.path());
        c.setUp();
        ns::ErrorPtr error = container.replaceFileAtPathWithFileAtPath(InHome(c.target), InHome(c.source));
        EXPECT_EQ(error == nullptr, c.ok);
        if (c.target_tree.empty()) {
            EXPECT_EQ(ReadText(InHome(c.target)), "new");
        } else {
            EXPECT_EQ(Tree(InHome(c.target)), c.target_tree);
        }
        // Holds for both outcomes: a success moves the source away, a failure removes it, and in
        // the last case there was none.
        EXPECT_FALSE(std::filesystem::exists(InHome(c.source)));
        // The first letter is the target's top-level name: "t" stays "t", and "a/b/t" gives "a",
        // the parent folder the call had to create.
        std::vector<std::string> left = Litter(Home(), {c.target.substr(0, 1)});
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

using test_support::FileSizeLimit;

// A limit on file size stands in for a full disk, so this runs without special rights. Noise is
// used because it deflates badly; 400000 repeated letters would shrink far below the limit.
TEST(KPXUCFZipContainer, FullDiskPackKeepsTheOldContainer) {
    KPXUCFZipContainer container(InHome("doc.dorvo"));
    WriteText(InHome("page/artwork.fxg"), NoiseText(100000, 9));
    ASSERT_EQ(container.packageFilesMimetypeAtomic(InHome("page"), kMime, true), nullptr);
    const std::string before = ReadText(container.path());

    WriteText(InHome("page/artwork.fxg"), NoiseText(400000, 10));
    // Declared outside the block so that the limit is lifted before the checks below run.
    ns::ErrorPtr error;
    {
        // Room for a container like the old one, not for the new one.
        FileSizeLimit limit(200000);
        error = container.packageFilesMimetypeAtomic(InHome("page"), kMime, true);
    }
    ASSERT_TRUE(error);
    // The code is 512 because the archiver keeps the out-of-space code for ENOSPC and EDQUOT.
    EXPECT_EQ(error->code(), 512);
    EXPECT_EQ(ReadText(container.path()), before);
    EXPECT_EQ(Litter(Home(), {"doc.dorvo", "page"}), std::vector<std::string>{});
}

TEST(KPXUCFZipContainer, FullDiskUnpackKeepsTheOldFolder) {
    KPXUCFZipContainer container(InHome("doc.dorvo"));
    WriteText(InHome("page/artwork.fxg"), NoiseText(400000, 11));
    // Packed before the limit is set, so only the unpacking can fail: the file needs 400000 bytes
    // and may grow to 200000.
    ASSERT_EQ(container.packageFilesMimetypeAtomic(InHome("page"), kMime, true), nullptr);
    WriteText(InHome("open/artwork.fxg"), "the old drawing");
    ns::ErrorPtr error;
    {
        FileSizeLimit limit(200000);
        error = container.unpackageFilesAtomic(InHome("open"), true);
    }
    ASSERT_TRUE(error);
    // Old and new folder both hold artwork.fxg, so a file written straight into the old folder
    // would show here.
    EXPECT_EQ(ReadText(InHome("open/artwork.fxg")), "the old drawing");
    EXPECT_EQ(Litter(Home(), {"doc.dorvo", "page", "open"}), std::vector<std::string>{});
}

// A real file system that runs out of space: a small tmpfs, when this process may mount one.
class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override {
        mountPoint_ = InHome("small-disk");
        std::filesystem::create_directories(mountPoint_);
        if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, "size=256k") != 0) {
            // A skip in SetUp keeps the test body from running, but TearDown is still called;
            // hence the mounted_ flag.
            GTEST_SKIP() << "cannot mount a tmpfs here (needs CAP_SYS_ADMIN)";
        }
        mounted_ = true;
    }
    void TearDown() override {
        // MNT_DETACH takes the disk out of the tree even if something on it is still in use, so
        // the folder can be cleaned up afterwards.
        if (mounted_) ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
    std::string mountPoint_;
    bool mounted_ = false;
};

// The disk holds 256 KiB = 262144 bytes. The first container fits; the second, made from 400000
// bytes of noise, has to be written beside it and does not. The page itself lies outside the small
// disk, so only the container competes for space.
TEST_F(SmallDisk, PackOntoAFullDiskKeepsTheOldContainer) {
    KPXUCFZipContainer container(mountPoint_ + "/doc.dorvo");
    WriteText(InHome("page/artwork.fxg"), NoiseText(60000, 4));
    ASSERT_EQ(container.packageFilesMimetypeAtomic(InHome("page"), kMime, true), nullptr);
    const std::string before = ReadText(container.path());

    WriteText(InHome("page/artwork.fxg"), NoiseText(400000, 5));
    ns::ErrorPtr error = container.packageFilesMimetypeAtomic(InHome("page"), kMime, true);
    ASSERT_TRUE(error);
    // The old container shares the full disk with the failed one and must not have been given up
    // to make room.
    EXPECT_EQ(ReadText(container.path()), before);
    EXPECT_EQ(Litter(mountPoint_, {"doc.dorvo"}), std::vector<std::string>{});
}

// The other way round: the container lies outside and the folder on the small disk. The new folder
// is built beside the old one, so its 400000 bytes run into the end of the 262144.
TEST_F(SmallDisk, UnpackOntoAFullDiskKeepsTheOldFolder) {
    KPXUCFZipContainer container(InHome("doc.dorvo"));
    WriteText(InHome("page/artwork.fxg"), NoiseText(400000, 6));
    ASSERT_EQ(container.packageFilesMimetypeAtomic(InHome("page"), kMime, true), nullptr);
    WriteText(mountPoint_ + "/open/artwork.fxg", "the old drawing");
    ns::ErrorPtr error = container.unpackageFilesAtomic(mountPoint_ + "/open", true);
    ASSERT_TRUE(error);
    EXPECT_EQ(ReadText(mountPoint_ + "/open/artwork.fxg"), "the old drawing");
    EXPECT_EQ(Litter(mountPoint_, {"open"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace kpx::zippy::testing
