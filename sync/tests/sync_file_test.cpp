/*
 * Checks the file objects of the sync tree against real files on disk: how paths are normalised
 * and kept inside the tree, what listings show, and how items are made, removed, copied and moved.
 * Tests write through the fixture's helpers under <root>/files, act through a TSESyncFile, then
 * read the disk back, so both the returned value and the effect are verified. Operations that fail
 * report through an optional error slot, and the tests tell a plain false from a false with an
 * error. The last test repeats each overwriting operation under simulated crashes and failing file
 * calls.
 */
#include <algorithm>
#include <random>

#include "platform/foundation/file_operations.h"
#include "sync/tests/sync_fixture.h"
#include "testing/crash_sweep.h"

namespace tse::testing {
namespace {

class SyncFileTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        initialise();
    }

    // Sorts the paths so that the tests do not depend on the order of a listing. An absent listing
    // also comes out as an empty vector, so tests that care about the difference check the
    // optional itself.
    static std::vector<std::string> paths(const std::optional<std::vector<TSESyncFilePtr>>& listing) {
        std::vector<std::string> result;
        if (listing) {
            for (const auto& file : *listing) result.push_back(file->path());
        }
        std::sort(result.begin(), result.end());
        return result;
    }
};

TEST_F(SyncFileTest, BadPathsRaiseArgumentErrors) {
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(raised([] { TSESyncFile::create(std::nullopt); }), Pair("Argument Error", "The path is nil."));
    EXPECT_EQ(raised([] { TSESyncFile::create(std::string()); }), Pair("Argument Error", "The path is empty."));
    EXPECT_EQ(raised([] { TSESyncFile::create(std::string("a/b")); }),
              Pair("Argument Error", "The path is not rooted in '/'"));
    // The explicit length of 4 keeps the NUL byte inside the string. Built from the literal alone,
    // the string would end at "/a" and be a valid path. Just the exception name is checked here,
    // not its reason.
    EXPECT_EQ(raised([] { TSESyncFile::create(std::string("/a\0b", 4)); }).first, "Argument Error");
}

// The comparisons are between shared pointers, so they demand the same object and not merely an
// equal path. Code that holds a file under one spelling therefore sees the changes made through
// another.
TEST_F(SyncFileTest, OneObjectPerNormalisedPath) {
    const auto composed = TSESyncFile::create(std::string("/Caf\xC3\xA9.kpx"));
    // The first spelling has é as one code point (C3 A9), this one has a plain e followed by a
    // combining acute accent (CC 81). Both must lead to one object, so the path is normalised as
    // Unicode before the lookup.
    EXPECT_EQ(TSESyncFile::create(std::string("/Cafe\xCC\x81.kpx")), composed);
    EXPECT_EQ(TSESyncFile::create(std::string("/Caf\xC3\xA9.kpx")), composed);
    // Covers empty and "." components, a trailing slash, and ".." both inside the path and above
    // the root. A ".." at the root is dropped: "/../../a/b" loses both and becomes "/a/b", and
    // "/.." is the root itself.
    struct Case {
        const char* spelling;
        const char* path;
    } cases[] = {
        {"/a/b", "/a/b"},     {"/a/./b", "/a/b"}, {"/a//b/", "/a/b"},   {"/a/../a/b", "/a/b"},
        {"/../../a/b", "/a/b"}, {"/..", "/"},     {"/a/..", "/"},       {"/./", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling);
        const auto file = TSESyncFile::create(std::string(c.spelling));
        EXPECT_EQ(file->path(), c.path);
        EXPECT_EQ(file, TSESyncFile::create(std::string(c.path)));
    }
    EXPECT_EQ(TSESyncFile::root()->file(), files());
    // The root's name comes from the folder on disk that holds the tree, not from its path "/".
    EXPECT_EQ(TSESyncFile::root()->name(), "files");
    EXPECT_EQ(TSESyncFile::root()->parent(), nullptr);
}

TEST_F(SyncFileTest, DotDotNeverReachesOutsideTheTree) {
    // The same name exists beside the tree and inside it, so a path that escaped would delete the
    // wrong file and be noticed.
    writeText(root + "/x", "beside the tree");
    writeText(root + "/files/x", "inside");
    // The first ".." cancels "a" and the second has nothing left to climb from, so the result is
    // "/x" in the tree.
    const auto file = TSESyncFile::create(std::string("/a/../../x"));
    EXPECT_EQ(file->file(), files() + "/x");
    EXPECT_TRUE(file->deleteFile());
    EXPECT_EQ(readText(root + "/x"), "beside the tree");
    // Random spellings with many ".." never name anything outside <root>/files.
    std::mt19937 random(7);
    const char* parts[] = {"..", ".", "a", "b", "", "x"};
    for (int round = 0; round < 200; ++round) {
        std::string path;
        // Joins zero to seven parts, each after a slash. The empty part produces doubled and
        // trailing slashes, as in "/a//b/".
        for (int i = 0, n = int(random() % 8); i < n; ++i) path.append("/").append(parts[random() % 6]);
        if (path.empty()) path.push_back('/');
        const auto normalised = *TSESyncFile::getFileSystemRepresentation(path);
        EXPECT_EQ(normalised.front(), '/') << path;
        // None of the parts is a longer name that starts with dots, so finding "/.." can only mean
        // a parent step that was left in.
        EXPECT_EQ(normalised.find("/.."), std::string::npos) << path;
        EXPECT_EQ(normalised.find("/./"), std::string::npos) << path;
        EXPECT_TRUE(normalised == "/" || normalised.back() != '/') << path;
    }
}

TEST_F(SyncFileTest, NamesAndAttributes) {
    writeText(files() + "/Folder/Sketch.one.kpx", "12345");
    const auto file = TSESyncFile::create(std::string("/Folder/Sketch.one.kpx"));
    EXPECT_EQ(file->name(), "Sketch.one.kpx");
    // Just the last extension is split off: "Sketch.one.kpx" gives "Sketch.one" and "kpx".
    EXPECT_EQ(file->basename(), "Sketch.one");
    EXPECT_EQ(file->extension(), "kpx");
    EXPECT_EQ(file->parent(), TSESyncFile::create(std::string("/Folder")));
    EXPECT_EQ(file->size(), 5);
    EXPECT_TRUE(file->modificationDate());
    EXPECT_TRUE(file->creationDate());
    EXPECT_EQ(file->description(), R"(TSESyncFile: path="/Folder/Sketch.one.kpx" status="1" activity="0")");
    const auto missing = TSESyncFile::create(std::string("/none"));
    EXPECT_FALSE(missing->exists());
    EXPECT_FALSE(missing->size());
    // The same object was asked for its size while the item was missing. Writing the file behind
    // its back must be enough for the next call to see 3 bytes.
    writeText(files() + "/none", "now");
    EXPECT_EQ(missing->size(), 3);  // nothing was kept for the missing item
}

// .DS_Store is left out at every level tried here and in any letter case used. The _gsdata_ folder
// is hidden just at the top of the tree: inside /Folder it is an ordinary entry and is listed.
TEST_F(SyncFileTest, ListingsAreOneLevelAndSkipTheKitsFiles) {
    for (const char* path : {"/a.kpx", "/.DS_Store", "/Folder/.ds_store", "/Folder/b.kpx", "/Folder/Sub/c.kpx",
                             "/_gsdata_/state", "/Folder/_gsdata_/kept", "/Other/.DS_STORE"}) {
        writeText(files() + path, "x");
    }
    ns::FileManager::defaultManager()->createDirectoryAtPath(files() + "/Empty", true);
    EXPECT_EQ(paths(TSESyncFile::root()->getDirectoryListing()),
              (std::vector<std::string>{"/Empty", "/Folder", "/Other", "/a.kpx"}));
    EXPECT_EQ(paths(TSESyncFile::create(std::string("/Folder"))->getDirectoryListing()),
              (std::vector<std::string>{"/Folder/Sub", "/Folder/_gsdata_", "/Folder/b.kpx"}));
    ns::ErrorPtr error;
    // A folder with nothing to show answers with no listing and no error, not with an empty list.
    // That holds for a truly empty folder, for one with just a .DS_STORE, and for the top-level
    // _gsdata_ even though it contains a file. Callers need the error slot to tell these from a
    // path that is not a folder.
    EXPECT_FALSE(TSESyncFile::create(std::string("/Empty"))->getDirectoryListing(&error));
    EXPECT_FALSE(error);
    EXPECT_FALSE(TSESyncFile::create(std::string("/Other"))->getDirectoryListing(&error));
    EXPECT_FALSE(error);
    EXPECT_FALSE(TSESyncFile::create(std::string("/_gsdata_"))->getDirectoryListing(&error));
    EXPECT_FALSE(error);
    for (const char* notAFolder : {"/missing", "/a.kpx"}) {
        EXPECT_FALSE(TSESyncFile::create(std::string(notAFolder))->getDirectoryListing(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 2);
        EXPECT_EQ(error->localizedDescription(), "File doesn't exist or is not a directory.");
        // Cleared so that the next round cannot pass on the error left by this one.
        error.reset();
    }
}

TEST_F(SyncFileTest, MakingAndRemoving) {
    const auto root = TSESyncFile::root();
    // Each operation on the root is refused both with and without an error slot, so the null slot
    // must be tolerated. The folder on disk has to survive all the attempts.
    for (bool withSlot : {false, true}) {
        ns::ErrorPtr error;
        EXPECT_FALSE(root->deleteDirectory(withSlot ? &error : nullptr));
        EXPECT_FALSE(root->deleteFile(withSlot ? &error : nullptr));
        EXPECT_FALSE(root->createDirectory(withSlot ? &error : nullptr));
        if (withSlot) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), 1);
            EXPECT_EQ(error->localizedDescription(), "Cannot create the root directory.");
        }
        EXPECT_TRUE(exists(files()));
    }
    const auto folder = TSESyncFile::create(std::string("/A/B"));
    EXPECT_TRUE(folder->createDirectory());
    EXPECT_TRUE(exists(files() + "/A/B"));
    ns::ErrorPtr error;
    // Making a folder that already exists returns false but sets no error, so false alone does not
    // mean that the folder is absent.
    EXPECT_FALSE(folder->createDirectory(&error));
    EXPECT_FALSE(error);
    // Deletion checks the kind of item: deleteFile refuses a folder, and deleteDirectory below
    // refuses a file, leaving the item in place.
    EXPECT_FALSE(folder->deleteFile(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 2);
    EXPECT_TRUE(exists(files() + "/A/B"));
    writeText(files() + "/A/B/doc", "x");
    const auto doc = TSESyncFile::create(std::string("/A/B/doc"));
    EXPECT_FALSE(doc->deleteDirectory(&error));
    EXPECT_EQ(error->code(), 2);
    EXPECT_TRUE(doc->deleteFile());
    EXPECT_FALSE(exists(files() + "/A/B/doc"));
    EXPECT_TRUE(folder->deleteDirectory());
    EXPECT_FALSE(exists(files() + "/A/B"));
}

// Runs one script over the four operations: missing source, refused overwrite, missing destination
// folder, then allowed overwrite. In the table, `inward` says that the tree item is the
// destination, and `keepsSource` tells copies from moves.
TEST_F(SyncFileTest, CopyAndMoveTable) {
    const std::string outside = ns::paths::dataRoot() + "/outside";
    struct Case {
        const char* name;
        std::function<bool(TSESyncFile&, const std::string&, bool, ns::ErrorPtr*)> op;
        bool inward;
        bool keepsSource;
    } cases[] = {
        {"copyTo", [](TSESyncFile& f, const std::string& p, bool o, ns::ErrorPtr* e) { return f.copyToPath(p, o, e); },
         false, true},
        {"moveTo", [](TSESyncFile& f, const std::string& p, bool o, ns::ErrorPtr* e) { return f.moveToPath(p, o, e); },
         false, false},
        {"copyFrom",
         [](TSESyncFile& f, const std::string& p, bool o, ns::ErrorPtr* e) { return f.copyFromPath(p, o, e); }, true,
         true},
        {"moveFrom",
         [](TSESyncFile& f, const std::string& p, bool o, ns::ErrorPtr* e) { return f.moveFromPath(p, o, e); }, true,
         false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round has its own folders inside and outside the tree, so files left by one
        // operation cannot affect the next.
        const std::string inTree = "/dir" + std::to_string(round) + "/doc.kpx";
        const std::string other = outside + std::to_string(round) + "/deep/doc.kpx";
        ++round;
        const auto item = TSESyncFile::create(inTree);
        const std::string source = c.inward ? other : item->file();
        const std::string destination = c.inward ? item->file() : other;

        ns::ErrorPtr error;
        // Neither file exists yet. Permission to overwrite does not help: a missing source is
        // reported as code 2.
        EXPECT_FALSE(c.op(*item, other, true, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 2);
        EXPECT_EQ(error->localizedDescription(), "Source file doesn't exist.");

        writeText(source, "new");
        writeText(destination, "old");
        error.reset();
        // With overwriting off, an existing destination is an error, and both files must keep
        // their content, the source of a move included.
        EXPECT_FALSE(c.op(*item, other, false, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 17);
        EXPECT_EQ(readText(source), "new");
        EXPECT_EQ(readText(destination), "old");

        // Removes the whole parent folder and not just the file, so the next call has to create
        // the folder as well.
        ns::FileManager::defaultManager()->removeItemAtPath(destination.substr(0, destination.rfind('/')));
        const ns::Date before = ns::Date::now();
        EXPECT_TRUE(c.op(*item, other, false, nullptr));  // the missing parent folder is made
        EXPECT_EQ(readText(destination), "new");
        EXPECT_EQ(exists(source), c.keepsSource);
        if (std::string(c.name) == "copyTo") {
            auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(destination);
            ASSERT_TRUE(attributes);
            // The copy must carry dates from about the time of the call, with one second of slack
            // below the moment noted before it.
            EXPECT_GE((*attributes)[ns::NSFileModificationDate].dateValue().secondsSinceReferenceDate,
                      before.secondsSinceReferenceDate - 1);
            EXPECT_GE((*attributes)[ns::NSFileCreationDate].dateValue().secondsSinceReferenceDate,
                      before.secondsSinceReferenceDate - 1);
        }
        // A move has taken the source away by now, so this recreates it; for a copy it just
        // replaces the text.
        writeText(source, "newer");
        EXPECT_TRUE(c.op(*item, other, true, nullptr));
        EXPECT_EQ(readText(destination), "newer");
    }
}

// A move inside the tree touches two paths, and both must end up marked as local changes. The
// engine's status table shows the same thing as the number 2 for each path. The destination folder
// /sub does not exist beforehand and is made by the move.
TEST_F(SyncFileTest, MoveToFileReportsBothItems) {
    writeText(files() + "/a.kpx", "a");
    const auto source = TSESyncFile::create(std::string("/a.kpx"));
    const auto destination = TSESyncFile::create(std::string("/sub/b.kpx"));
    EXPECT_EQ(source->name(), "a.kpx");
    EXPECT_TRUE(source->moveToFile(destination, true));
    EXPECT_EQ(readText(files() + "/sub/b.kpx"), "a");
    EXPECT_EQ(destination->status(), kTSESyncFileStatusLocalChange);
    // The source was in step, so its removal is a change to send too.
    EXPECT_EQ(source->status(), kTSESyncFileStatusLocalChange);
    EXPECT_EQ(engine->fileStatus(), (ns::Dictionary{{"/a.kpx", 2}, {"/sub/b.kpx", 2}}));
    EXPECT_FALSE(source->size());
}

// Overwriting is allowed here on purpose: removing the destination first would destroy the only
// copy, because source and destination are the same file.
TEST_F(SyncFileTest, AnItemIsNeverReplacedByItself) {
    writeText(files() + "/a.kpx", "a");
    const auto item = TSESyncFile::create(std::string("/a.kpx"));
    ns::ErrorPtr error;
    EXPECT_FALSE(item->moveToFile(item, true, &error));
    EXPECT_FALSE(item->copyToFile(item, true, &error));
    EXPECT_EQ(readText(files() + "/a.kpx"), "a");
}

// Replacing an item, in or out of the tree, by a copy or a move: whether the process ends at any file
// call or any call fails, the destination holds the old content or the new one, whole, and a failed
// move never loses its source.
TEST_F(SyncFileTest, OverwritingLeavesTheOldOrTheNewItemAtEveryCrashAndFailure) {
    const std::string outside = ns::paths::dataRoot() + "/outside/doc.kpx";
    const auto item = TSESyncFile::create(std::string("/dir/doc.kpx"));
    using Op = bool (TSESyncFile::*)(const std::string&, bool, ns::ErrorPtr*);
    const struct {
        const char* name;
        Op op;
        bool inward;
        bool keepsSource;
    } cases[] = {{"copyTo", &TSESyncFile::copyToPath, false, true},
                 {"moveTo", &TSESyncFile::moveToPath, false, false},
                 {"copyFrom", &TSESyncFile::copyFromPath, true, true},
                 {"moveFrom", &TSESyncFile::moveFromPath, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = c.inward ? outside : item->file();
        const std::string destination = c.inward ? item->file() : outside;
        // Contents big enough to take several writes.
        const std::string oldText(200000, 'o');
        const std::string newText(300000, 'n');
        // Both files are written anew before a run, since an earlier run may have moved the source
        // away or replaced the destination.
        auto prepare = [&] {
            writeText(source, newText);
            writeText(destination, oldText);
        };
        // The path outside the tree is passed in each case; the operation itself decides whether
        // it is read or written.
        auto run = [&] { return ((*item).*(c.op))(outside, true, nullptr); };
        dorvo::testing::crashSweep(prepare, [&] { run(); }, [&](std::size_t n, bool completed) {
            const std::string now = readText(destination);
            EXPECT_TRUE(now == oldText || now == newText) << "crash at " << n << ": " << now.substr(0, 20);
            // Old content at the destination means that the replacement has not taken place, so
            // the source must still be whole. Once the new content is there, a move may or may not
            // have removed its source, and neither is an error.
            if (now == oldText) {
                EXPECT_EQ(readText(source), newText) << "crash at " << n;
            }
            if (completed) {
                EXPECT_EQ(now, newText);
            }
        });
        // The rule is stricter than after a crash: a call that reports failure must leave the old
        // content, and one that reports success the new. A failed move must also still have its
        // source, so the source is checked on each failure and, for copies, on success too.
        for (int error : {ENOSPC, EIO}) {
            dorvo::testing::failureSweep(error, true, prepare, run, [&](std::size_t n, bool succeeded) {
                const std::string now = readText(destination);
                EXPECT_EQ(now, succeeded ? newText : oldText) << "failure " << error << " at " << n;
                if (!succeeded || c.keepsSource) {
                    EXPECT_EQ(readText(source), newText) << "failure at " << n;
                }
            });
        }
    }
}

}  // namespace
}  // namespace tse::testing
