/*
 * Checks that files are replaced as a whole or not at all, and that reads report their failures.
 * The fixture puts one known file in a folder; tests then write, abandon or break a replacement
 * and confirm that the old bytes and a folder with a single entry remain. Failures are provoked by
 * a process-wide hook that sees each file step and returns the errno to inject, or 0 to let it
 * run. The tests outside the fixture cover file modes and reads confined to a folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/tests/bytes_of.h"

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = ns::paths::documentsDirectory();
        target_ = folder_ + "/drawing.bin";
        ASSERT_TRUE(ns::writeFileAtomically(target_, bytesOf("old contents")));
    }
    // The hook outlives a test that ends early, so it is removed here, or later tests would fail
    // in their own file steps.
    void TearDown() override { ns::FileFaults::clear(); }

    // The old file is byte-identical and no temporary file is left beside it.
    void expectUntouched() {
        auto read = ns::readFile(target_);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, bytesOf("old contents"));
        std::size_t entries = 0;
        for (auto& entry : fs::directory_iterator(folder_)) {
            (void)entry;
            ++entries;
        }
        // The count of one relies on the folder holding nothing but the target, so a test that
        // adds entries must remove them before it calls this.
        EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
    }

    std::string folder_;
    std::string target_;
};

TEST_F(AtomicFileTest, CommitReplacesTheWholeFile) {
    ns::Data big(200000);
    // The pattern repeats only every 256 bytes, so lost or shifted chunks would show in the
    // comparison.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(ns::writeFileAtomically(target_, big));
    EXPECT_EQ(*ns::readFile(target_), big);
    // Empty data is a real replacement: the file stays and becomes empty.
    ASSERT_TRUE(ns::writeFileAtomically(target_, {}));
    EXPECT_TRUE(ns::readFile(target_)->empty());
}

TEST_F(AtomicFileTest, NothingChangesBeforeCommit) {
    auto file = ns::AtomicFile::create(target_);
    ASSERT_TRUE(file);
    // The temporary file must share the destination's folder, because a rename replaces a file in
    // one step only within the same file system.
    EXPECT_EQ(fs::path(file->temporaryPath()).parent_path().string(), folder_);
    EXPECT_EQ(file->destinationPath(), target_);
    ASSERT_TRUE(file->write("new", 3));
    EXPECT_EQ(*ns::readFile(target_), bytesOf("old contents"));
    EXPECT_TRUE(fs::exists(file->temporaryPath()));
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(*ns::readFile(target_), bytesOf("new"));
    // One entry shows that the commit turned the temporary file into the target and did not copy
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, DiscardAndDestructorLeaveTheOldFile) {
    {
        auto file = ns::AtomicFile::create(target_);
        ASSERT_TRUE(file->write("partial", 7));
        file->discard();
        ns::ErrorPtr error;
        // After a discard there is nothing left to commit, so the call has to fail with an error
        // and not report a success.
        EXPECT_FALSE(file->commit(&error));
        EXPECT_TRUE(error);
    }
    expectUntouched();
    {
        // Neither commit nor discard is called here: leaving the scope has to clean up.
        auto file = ns::AtomicFile::create(target_);
        ASSERT_TRUE(file->write("partial", 7));
    }
    expectUntouched();
}

TEST_F(AtomicFileTest, EveryFailingStepLeavesTheOldFile) {
    for (auto step : {ns::fileops::Op::Create, ns::fileops::Op::Write, ns::fileops::Op::Sync,
                      ns::fileops::Op::Rename}) {
        // Fails exactly one kind of step per round and lets the others run, so each stage is shown
        // to clean up after the ones before it. The next round's hook takes the place of this one.
        ns::FileFaults::setHook([step](ns::fileops::Op at) { return at == step ? ENOSPC : 0; });
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::writeFileAtomically(target_, bytesOf("new contents"), &error));
        ASSERT_TRUE(error) << int(step);
        EXPECT_EQ(error->domain(), ns::NSPOSIXErrorDomain);
        EXPECT_EQ(error->code(), ENOSPC);
        expectUntouched();
    }
}

TEST_F(AtomicFileTest, AFailedWriteCannotBeCommitted) {
    auto file = ns::AtomicFile::create(target_);
    ASSERT_TRUE(file->write("first ", 6));
    ns::FileFaults::setHook([](ns::fileops::Op at) { return at == ns::fileops::Op::Write ? EIO : 0; });
    EXPECT_FALSE(file->write("second", 6));
    // With the hook gone the system would accept the next write. It must still be refused, or a
    // commit could publish "first third" with the middle part missing.
    ns::FileFaults::clear();
    EXPECT_FALSE(file->write("third", 5));
    EXPECT_FALSE(file->commit());
    expectUntouched();
}

TEST_F(AtomicFileTest, InterruptedWritesAreRetried) {
    int calls = 0;
    ns::FileFaults::setHook([&calls](ns::fileops::Op at) {
        // The counter rises only for write steps, since the left side is tested first. The first
        // two writes are interrupted and the third goes through.
        return at == ns::fileops::Op::Write && calls++ < 2 ? EINTR : 0;
    });
    EXPECT_TRUE(ns::writeFileAtomically(target_, bytesOf("new")));
    EXPECT_EQ(*ns::readFile(target_), bytesOf("new"));
}

TEST_F(AtomicFileTest, RealFailuresAreReported) {
    // These errors come from the system or from the path check itself, with no hook set: a missing
    // parent, a file used as a folder, and an empty path.
    const struct { std::string path; int err; } cases[] = {
        {folder_ + "/missing/file", ENOENT},
        {target_ + "/below-a-file", ENOTDIR},
        {"", EINVAL},
    };
    for (const auto& c : cases) {
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::writeFileAtomically(c.path, bytesOf("x"), &error)) << c.path;
        ASSERT_TRUE(error) << c.path;
        EXPECT_EQ(error->code(), c.err) << c.path;
    }
    // A folder in the way makes the rename fail: the folder and its contents stay.
    fs::create_directory(folder_ + "/folder");
    ASSERT_TRUE(ns::writeFileAtomically(folder_ + "/folder/inner", bytesOf("x")));
    ns::ErrorPtr error;
    EXPECT_FALSE(ns::writeFileAtomically(folder_ + "/folder", bytesOf("x"), &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(fs::exists(folder_ + "/folder/inner"));
    // Removed so that the folder is back to the single entry expectUntouched counts.
    fs::remove_all(folder_ + "/folder");
    expectUntouched();
}

TEST_F(AtomicFileTest, ReplacementKeepsTheFileMode) {
    chmod(target_.c_str(), 0600);
    // The replacement is a new file, so the old mode survives only if it is carried over;
    // otherwise the umask would decide it.
    ASSERT_TRUE(ns::writeFileAtomically(target_, bytesOf("secret")));
    struct stat info {};
    ASSERT_EQ(stat(target_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ReadFile, ReportsMissingFilesAndFolders) {
    ns::ErrorPtr error;
    EXPECT_FALSE(ns::readFile(ns::paths::dataRoot() + "/nothing", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ENOENT);
    // Cleared so that the next check cannot pass on the error left by the first read.
    error.reset();
    EXPECT_FALSE(ns::readFile(ns::paths::dataRoot(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), EISDIR);
}

}  // namespace

namespace {

TEST(AtomicFileMode, NewFilesFollowTheUmask) {
    // Mode 0666 without the bits of 027 gives 0640. The umask belongs to the whole process, so it
    // is put back before the first assertion that could leave the test.
    mode_t previous = umask(027);
    std::string path = ns::paths::documentsDirectory() + "/new.bin";
    EXPECT_TRUE(ns::writeFileAtomically(path, {1, 2, 3}));
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// The file read is the one whose place was checked: links are followed to where they lead.
TEST(ReadFileInFolder, ReadsOnlyWhatLiesInsideTheFolder) {
    // The trailing slash matters further down: parent_path drops it, and filename then gives the
    // bare folder name for the "../" case. That case needs both folders to have the same parent.
    const std::string outside = ns::paths::makeUniqueDirectory("outside") + "/";
    const std::string folder = ns::paths::makeUniqueDirectory("inside") + "/";
    ASSERT_TRUE(ns::writeFileAtomically(outside + "secret", bytesOf("secret")));
    ASSERT_TRUE(ns::writeFileAtomically(folder + "mine", bytesOf("mine")));
    fs::create_directory(folder + "sub");
    ASSERT_TRUE(ns::writeFileAtomically(folder + "sub/deep", bytesOf("deep")));
    fs::create_symlink(outside + "secret", folder + "link");
    fs::create_symlink(outside, folder + "away");
    fs::create_symlink(folder + "mine", folder + "alias");

    // What counts is where a path ends up, not how it is spelled: "sub/../mine" and a link to a
    // file inside are read, while a link to an outside file, or a path through a linked folder, is
    // refused. A folder and a missing name fail as well.
    struct Case {
        std::string path;
        const char* expected;  // null: refused
    } cases[] = {
        {folder + "mine", "mine"},
        {folder + "sub/deep", "deep"},
        {folder + "sub/../mine", "mine"},
        {folder + "alias", "mine"},
        {folder + "link", nullptr},
        {folder + "away/secret", nullptr},
        {folder + "../" + fs::path(outside).parent_path().filename().string() + "/secret", nullptr},
        {folder + "sub", nullptr},
        {folder + "missing", nullptr},
    };
    for (const Case& c : cases) {
        ns::ErrorPtr error;
        auto read = ns::readFileInFolder(folder, c.path, &error);
        if (c.expected) {
            ASSERT_TRUE(read) << c.path;
            EXPECT_EQ(*read, bytesOf(c.expected)) << c.path;
        } else {
            EXPECT_FALSE(read) << c.path;
            EXPECT_TRUE(error) << c.path;
        }
    }
    ns::ErrorPtr error;
    EXPECT_FALSE(ns::readFileInFolder(folder, folder + "link", &error));
    // A link that leads outside is reported as denied access, which tells it apart from a missing
    // file.
    EXPECT_EQ(error->code(), EACCES);
}

}  // namespace

namespace {

TEST(AtomicFileMode, AGivenModeHoldsFromTheStartAndReplacesTheOldOne) {
    std::string path = ns::paths::documentsDirectory() + "/private.bin";
    ASSERT_TRUE(ns::writeFileAtomically(path, {1}));
    // The old file is made readable by others so that a mode copied from it would show up as 0644
    // in the last check.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    auto file = ns::AtomicFile::create(path, 0600);
    ASSERT_TRUE(file);
    struct stat info {};
    // Looked at before the first write, so no content ever sits in a file with a wider mode. The
    // mask 07777 takes in the set-id and sticky bits too.
    ASSERT_EQ(stat(file->temporaryPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << "the temporary file was readable by others";
    ASSERT_TRUE(file->write("x", 1));
    ASSERT_TRUE(file->commit());
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
