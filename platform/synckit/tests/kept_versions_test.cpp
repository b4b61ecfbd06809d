// Jobs between two local folders while the user goes on saving: a file saved after the analysis is never
// replaced, deleted or recorded as in step; the kit's temporaries never leave their folder; a renamed file
// moves on the other side; and a record from before content hashes reads as before.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/synckit/kit_temporary.h"
#include "platform/synckit/sync_state.h"
#include "platform/synckit/tests/sync_test_support.h"

namespace synckit_test {
namespace {

using Tree = std::map<std::string, std::string>;

ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

std::vector<std::tuple<int, int, std::string>> startsOf(const TwoFolders& sides) {
    std::vector<std::tuple<int, int, std::string>> starts;
    for (const auto& event : sides.starts()) starts.emplace_back(event.side, event.opcode, event.path);
    return starts;
}

// A save made while the item is under way: during the transfer's bytes or at the item's start.
struct SaveCase {
    const char* name;
    std::function<void(TwoFolders&)> before;  // after a first job joined both sides on "/p.txt" = "base"
    bool atStart;                             // else during the bytes
    int side;                                 // where the user saves, in the middle of the item
    Tree expected;                            // on both sides in the end
};

TEST(KeptVersions, ASaveMadeWhileAnItemIsUnderWayIsNeverLost) {
    const std::string copy = "/" + conflictCopyName("p", ".txt");
    std::vector<SaveCase> cases = {
        {"saved on the left during a download", [](TwoFolders& s) { writeText(s.right, "/p.txt", "from the right", 1'700'000'200); },
         false, 0, {{"/p.txt", "from the right"}, {copy, "saved meanwhile"}}},
        {"saved on the left during an upload", [](TwoFolders& s) { writeText(s.left, "/p.txt", "first edit", 1'700'000'200); },
         false, 0, {{"/p.txt", "saved meanwhile"}}},
        // The right's save lands before the copy takes its place: it meets the left's edit as a conflict.
        {"saved on the right during an upload", [](TwoFolders& s) { writeText(s.left, "/p.txt", "from the left", 1'700'000'200); },
         false, 1, {{"/p.txt", "saved meanwhile"}, {copy, "from the left"}}},
        {"saved on the left as its deletion starts", [](TwoFolders& s) { removeItem(s.right, "/p.txt"); },
         true, 0, {{"/p.txt", "saved meanwhile"}}},
        {"saved on the right as its deletion starts", [](TwoFolders& s) { removeItem(s.left, "/p.txt"); },
         true, 1, {{"/p.txt", "saved meanwhile"}}},
        {"saved on the left as a download starts", [](TwoFolders& s) { writeText(s.right, "/p.txt", "from the right", 1'700'000'200); },
         true, 0, {{"/p.txt", "from the right"}, {copy, "saved meanwhile"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoFolders sides;
        writeText(sides.left, "/p.txt", "base");
        ASSERT_TRUE(sides.run()) << sides.errorText;
        c.before(sides);
        bool saved = false;
        auto save = [&](const std::string& path) {
            if (saved || path != "/p.txt") return;
            saved = true;
            writeText(c.side == 0 ? sides.left : sides.right, "/p.txt", "saved meanwhile", 1'700'000'300);
        };
        if (c.atStart) {
            sides.progress.onStart = [&](int, int, const std::string& path) { save(path); };
        } else {
            sides.progress.onBytes = [&](const std::string& path, std::uint64_t, std::uint64_t) { save(path); };
        }
        ASSERT_TRUE(sides.run()) << sides.errorText;
        EXPECT_TRUE(saved);
        sides.progress.onStart = nullptr;
        sides.progress.onBytes = nullptr;
        EXPECT_EQ(readTree(sides.left), c.expected);
        EXPECT_EQ(readTree(sides.right), c.expected);
        ASSERT_TRUE(sides.run());
        EXPECT_TRUE(sides.progress.items.empty()) << "a further job found work";
    }
}

TEST(KeptVersions, TheKitsTemporariesStayWhereTheyAreAndTheNextJobSweepsThem) {
    TwoFolders sides;
    writeText(sides.left, "/p.txt", "page");
    ASSERT_TRUE(sides.run()) << sides.errorText;
    // What a crash leaves: temporaries beside the files and beside the record.
    for (const std::string& root : {sides.left, sides.right}) {
        writeText(root, "/.synckit-a1B2c3", "half a download");
        writeText(root, "/sub/.synckit-Zz9yX8", "half another");
    }
    writeText(sides.left, "/_gsdata_/.synckit-state", "not six letters: a user's");
    writeText(sides.left, "/_gsdata_/.synckit-q1w2e3", "half a record");
    // Files of the user's with names like them.
    writeText(sides.left, "/.synckit-notes.txt", "mine");
    writeText(sides.left, "/.synckit-abcdefg", "seven letters");
    ASSERT_TRUE(sides.run()) << sides.errorText;
    const Tree expected{{"/p.txt", "page"}, {"/sub/", ""}, {"/.synckit-notes.txt", "mine"}, {"/.synckit-abcdefg", "seven letters"}};
    EXPECT_EQ(readTree(sides.left), expected);
    EXPECT_EQ(readTree(sides.right), expected);
    EXPECT_FALSE(std::filesystem::exists(sides.left + "/_gsdata_/.synckit-q1w2e3"));
    EXPECT_TRUE(std::filesystem::exists(sides.left + "/_gsdata_/.synckit-state"));
    for (const auto& event : sides.progress.items) EXPECT_FALSE(GsIsKitTemporaryName(GsPathName(event.path))) << event.path;
}

TEST(KeptVersions, ARenamedFileMovesOnTheOtherSide) {
    struct MoveCase {
        const char* name;
        std::function<void(TwoFolders&)> change;
        std::vector<std::tuple<int, int, std::string>> starts;
        std::string moved;  // where the right's file is afterwards, the same file as before
        Tree expected;
    };
    std::vector<MoveCase> cases = {
        {"renamed in its folder", [](TwoFolders& s) { std::filesystem::rename(s.left + "/a/page.txt", s.left + "/a/renamed.txt"); },
         {{1, kOpMove, "/a/page.txt"}}, "/a/renamed.txt", {{"/a/", ""}, {"/a/renamed.txt", "page"}, {"/a/other.txt", "other"}}},
        {"moved to a new folder",
         [](TwoFolders& s) {
             makeFolder(s.left, "/b");
             std::filesystem::rename(s.left + "/a/page.txt", s.left + "/b/page.txt");
         },
         {{1, kOpCreate, "/b"}, {1, kOpMove, "/a/page.txt"}}, "/b/page.txt",
         {{"/a/", ""}, {"/a/other.txt", "other"}, {"/b/", ""}, {"/b/page.txt", "page"}}},
        {"only its case changed", [](TwoFolders& s) { std::filesystem::rename(s.left + "/a/page.txt", s.left + "/a/Page.txt"); },
         {{1, kOpMove, "/a/page.txt"}}, "/a/Page.txt", {{"/a/", ""}, {"/a/Page.txt", "page"}, {"/a/other.txt", "other"}}},
        {"renamed and edited", [](TwoFolders& s) {
             std::filesystem::rename(s.left + "/a/page.txt", s.left + "/a/renamed.txt");
             writeText(s.left, "/a/renamed.txt", "edited", 1'700'000'400);
         },
         {{1, kOpCreate, "/a/renamed.txt"}, {1, kOpDelete, "/a/page.txt"}}, "", {{"/a/", ""}, {"/a/renamed.txt", "edited"}, {"/a/other.txt", "other"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoFolders sides;
        writeText(sides.left, "/a/page.txt", "page");
        writeText(sides.left, "/a/other.txt", "other");
        ASSERT_TRUE(sides.run()) << sides.errorText;
        const ino_t before = inodeOf(sides.right + "/a/page.txt");
        c.change(sides);
        ASSERT_TRUE(sides.run()) << sides.errorText;
        EXPECT_EQ(startsOf(sides), c.starts);
        EXPECT_EQ(readTree(sides.left), c.expected);
        EXPECT_EQ(readTree(sides.right), c.expected);
        if (!c.moved.empty()) {
            EXPECT_EQ(inodeOf(sides.right + c.moved), before);
            // A move's finish names the new path.
            auto finish = std::ranges::find_if(sides.progress.items, [](const ItemEvent& e) { return !e.start && e.opcode == kOpMove; });
            ASSERT_NE(finish, sides.progress.items.end());
            EXPECT_EQ(finish->path, c.moved);
            EXPECT_TRUE(finish->done);
        }
        ASSERT_TRUE(sides.run());
        EXPECT_TRUE(sides.progress.items.empty()) << "a further job found work";
    }
}

// Records written before the content hash and the local identities were kept: read as before, nothing is
// copied again, and the next job's record has the hash, so a later rename is a move.
TEST(KeptVersions, ARecordOfTheFirstFormReadsAsBefore) {
    TwoFolders sides;
    writeText(sides.left, "/a.txt", "alpha");
    writeText(sides.right, "/a.txt", "alpha");
    makeFolder(sides.left, "/f");
    makeFolder(sides.right, "/f");
    makeFolder(sides.left, "/_gsdata_");
    const std::string record = sides.left + "/_gsdata_/test_job.state.json";
    std::ofstream(record) << R"({"version":1,"items":[["/a.txt",false,5,1700000000,5,1700000000],["/f",true,0,0,0,0]]})";
    ASSERT_TRUE(sides.run()) << sides.errorText;
    EXPECT_TRUE(sides.progress.items.empty());
    GsSyncState state;
    SibTermErr error;
    ASSERT_TRUE(state.Load(record, &error)) << error.text;
    ASSERT_TRUE(state.Find("/a.txt"));
    EXPECT_EQ(state.Find("/a.txt")->contentHash.size(), 64u);
    EXPECT_TRUE(state.Find("/a.txt")->left.identity.known());
    EXPECT_TRUE(state.Find("/f") && state.Find("/f")->isFolder);

    std::filesystem::rename(sides.left + "/a.txt", sides.left + "/f/a.txt");
    ASSERT_TRUE(sides.run()) << sides.errorText;
    EXPECT_EQ(startsOf(sides), (std::vector<std::tuple<int, int, std::string>>{{1, kOpMove, "/a.txt"}}));
    EXPECT_EQ(readTree(sides.right), (Tree{{"/f/", ""}, {"/f/a.txt", "alpha"}}));
}

// The one step that puts a finished download in place: it refuses a target that is not the one seen.
TEST(KeptVersions, AReplacementTakesOnlyTheFileSeen) {
    const std::string folder = freshFolder("replace");
    struct ReplaceCase {
        const char* name;
        bool present;                                  // a file at the target when it is looked at
        std::function<void(const std::string&)> meanwhile;  // what happens to it after that
        bool replaced;
    };
    std::vector<ReplaceCase> cases = {
        {"unchanged", true, [](const std::string&) {}, true},
        {"absent and still absent", false, [](const std::string&) {}, true},
        {"saved again", true, [](const std::string& t) { ns::writeFileAtomically(t, ns::Data{'s', 'a', 'v', 'e', 'd'}); }, false},
        {"written into", true, [](const std::string& t) { std::ofstream(t, std::ios::app) << "!"; }, false},
        {"deleted", true, [](const std::string& t) { std::filesystem::remove(t); }, false},
        {"appeared", false, [](const std::string& t) { ns::writeFileAtomically(t, ns::Data{'n', 'e', 'w'}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder + "/target";
        std::filesystem::remove(target);
        if (c.present) writeText(folder, "/target", "seen");
        CFileInfo seen;
        if (!GsStatLocal(target, &seen)) seen = CFileInfo{};
        c.meanwhile(target);
        std::string before;
        if (std::filesystem::exists(target)) before = readTree(folder).at("/target");
        std::string temporary;
        SibTermErr error;
        const int fd = GsMakeKitTemporary(folder, &temporary, &error);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "downloaded", 10), 10);
        ::close(fd);
        EXPECT_EQ(GsReplaceLocalFile(temporary, target, seen, &error), c.replaced) << error.text;
        const auto tree = readTree(folder);
        if (c.replaced) {
            EXPECT_EQ(tree, (Tree{{"/target", "downloaded"}}));
        } else {
            EXPECT_EQ(error.code, kSibErrChangedMeanwhile);
            EXPECT_EQ(tree.count("/target") ? tree.at("/target") : "", before);
            std::filesystem::remove(temporary);
        }
        EXPECT_EQ(GsSweepKitTemporaries(folder), 0);
    }
}

}  // namespace
}  // namespace synckit_test
