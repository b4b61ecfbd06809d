/*
 * Checks the status that the facade keeps for each path, mostly by calling the engine's steps
 * directly, without a job. The numbers are 1 for in step, 2 for a local change, 3 for a cloud
 * change and 4 for both; a path in step has no entry, so a missing one reads as 1. Local edits
 * come in through notifyChanged(), a job's items through the apply methods. Three places must
 * agree: the file object, the engine's map and the filestatus file on disk. Activities are kept
 * apart and are not stored. The engine has to be initialised before a file object is made.
 */
#include "platform/foundation/property_list.h"
#include "sync/tests/sync_fixture.h"

namespace tse::testing {
namespace {

class SyncStatusTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        initialise();
    }

    // How many times the filestatus file was written (it is replaced by a rename each time).
    int statusWrites() {
        // Counts by the log, so a test that uses it turns debugging on and clears the log first.
        return int(std::count(log.begin(), log.end(), std::string("Write file status.")));
    }

    // With `present` false the object exists but nothing is on the disk, which the rules treat as
    // a deletion on the device.
    TSESyncFilePtr document(const std::string& path, bool present = true) {
        if (present) writeText(files() + path, "x");
        return TSESyncFile::create(path);
    }

    // Reads the disk and not the engine, so it shows what would survive a restart. A missing or
    // unreadable file gives a default Value, not an empty dictionary.
    ns::Value storedStatus() {
        auto bytes = ns::readFile(root + "/filestatus");
        return bytes ? ns::propertyListFromData(*bytes).value_or(ns::Value()) : ns::Value();
    }
};

TEST_F(SyncStatusTest, UnsetPathsAreInStepAndIdle) {
    const auto file = document("/a.kpx");
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/never")), 1);
    EXPECT_EQ(file->status(), 1);
    EXPECT_EQ(file->activity(), 0);
    engine->setFileStatusWithFile(3, file.get(), true);
    EXPECT_EQ(storedStatus(), ns::Value(ns::Dictionary{{"/a.kpx", 3}}));
    // Going back to 1 removes the entry instead of storing a 1, which keeps the file down to the
    // paths that still need work.
    engine->setFileStatusWithFile(1, file.get(), true);
    EXPECT_EQ(storedStatus(), ns::Value(ns::Dictionary()));
    EXPECT_EQ(file->status(), 1);
}

TEST_F(SyncStatusTest, RepeatedStatusIsWrittenOnce) {
    engine->setDebug(true);
    const auto file = document("/a.kpx");
    log.clear();
    engine->setFileStatusWithFile(2, file.get(), true);
    engine->setFileStatusWithFile(2, file.get(), true);
    EXPECT_EQ(statusWrites(), 1);
}

// A change adds the local half to what is known: 1 becomes 2 and 3 becomes 4. A path at 2 whose
// file is gone returns to 1, as it was added and removed between jobs and leaves nothing to do. A
// path at 1 whose file is gone becomes 2, because the deletion has to reach the cloud.
TEST_F(SyncStatusTest, LocalChangeRows) {
    struct Case {
        int before;
        bool present;
        int after;
    } cases[] = {{1, true, 2}, {3, true, 4}, {2, false, 1}, {2, true, 2}, {4, true, 4}, {4, false, 4}, {1, false, 2}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before << (c.present ? " present" : " gone"));
        const auto file = document("/doc" + std::to_string(round++), c.present);
        engine->setFileStatusWithFile(c.before, file.get(), true);
        // Cleared so that the last check shows notifyChanged() setting it, which it does even in
        // the rows where the status stays or returns to 1.
        engine->setNeedsSynchronizing(false);
        engine->notifyChanged(file.get());
        EXPECT_EQ(file->status(), c.after);
        // The default of 1 stands for a missing entry, so the row that ends in step passes without
        // one being stored.
        EXPECT_EQ(storedStatus()[file->path()].integerValue(1), c.after);
        EXPECT_TRUE(engine->needsSynchronizing());
    }
}

TEST_F(SyncStatusTest, DocumentChangedThenRemovedBeforeAnyJobIsInStepAgain) {
    const auto file = TSESyncFile::create(std::string("/new.kpx"));
    const std::string outside = ns::paths::dataRoot() + "/saved.kpx";
    writeText(outside, "saved");
    // A file brought in from outside the synchronised folder counts as a local change without a
    // separate call to notifyChanged().
    EXPECT_TRUE(file->moveFromPath(outside, true));
    EXPECT_EQ(file->status(), 2);
    EXPECT_TRUE(file->deleteFile());
    EXPECT_EQ(file->status(), 1);
    const auto folder = TSESyncFile::create(std::string("/Folder"));
    EXPECT_TRUE(folder->createDirectory());
    EXPECT_EQ(folder->status(), 2);
    EXPECT_EQ(TSESyncFile::root()->status(), 1);  // only the item named changes
}

TEST_F(SyncStatusTest, ItemStartedRows) {
    // Side 0 changes the device and gives activity 2; side 1 changes the cloud and gives activity
    // 1. An item the status did not foretell adds its half and warns: side 0 from 1 gives 3, side
    // 1 from 3 gives 4. Side 0 from 2 gives 4, or 3 when the device's file is gone. Action 4, a
    // conflict, gives 4 from either side with no activity, and side 2 changes nothing.
    struct Case {
        int side, action, before;
        bool present;
        int after, activity;
        bool warns;
    } cases[] = {
        {0, 2, 1, true, 3, 2, true},  {0, 2, 2, true, 4, 2, false}, {0, 2, 2, false, 3, 2, false},
        {0, 5, 3, true, 3, 2, false}, {0, 0, 4, true, 4, 2, false}, {1, 1, 1, true, 2, 1, true},
        {1, 3, 3, true, 4, 1, true},  {1, 2, 4, true, 4, 1, true},  {1, 2, 2, true, 2, 1, false},
        {0, 4, 1, true, 4, 0, false}, {1, 4, 2, true, 4, 0, false}, {2, 2, 2, true, 2, 0, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "side " << c.side << " action " << c.action << " from " << c.before);
        const auto file = document("/s" + std::to_string(round++), c.present);
        engine->setFileStatusWithFile(c.before, file.get(), true);
        // Setting up the row may log as well, so only lines written from here on count as a
        // warning.
        log.clear();
        engine->applyItemStarted(file, c.side, c.action);
        EXPECT_EQ(file->status(), c.after);
        EXPECT_EQ(storedStatus()[file->path()].integerValue(1), c.after);
        EXPECT_EQ(file->activity(), c.activity);
        EXPECT_EQ(engine->getFileActivityWithFile(file.get()), c.activity);
        EXPECT_EQ(!log.empty(), c.warns);
    }
}

TEST_F(SyncStatusTest, ItemFinishedRows) {
    // A finish takes away one half: 4 becomes 2, so a local change made meanwhile is not lost,
    // while 2 and 3 become 1. With an error code the one difference is that 2 stays 2, so the
    // upload is still due. A finish from 1 had nothing pending and warns.
    struct Case {
        int action;
        long code;
        int before, after;
        bool warns;
    } cases[] = {
        {2, 0, 4, 2, false}, {2, 0, 2, 1, false}, {1, 0, 3, 1, false}, {3, 0, 1, 1, true},
        {2, 9, 4, 2, false}, {2, 9, 3, 1, false}, {2, 9, 1, 1, true},  {2, 9, 2, 2, false},
        {5, 0, 2, 1, false}, {0, 0, 3, 1, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "action " << c.action << " code " << c.code << " from " << c.before);
        const auto file = document("/f" + std::to_string(round++));
        engine->setFileStatusWithFile(c.before, file.get(), true);
        // Set to something other than 0, so that the check below shows the finish clearing it,
        // with an error as well as without.
        engine->setFileActivityWithFile(1, file.get());
        log.clear();
        engine->applyItemFinished(file, c.action, c.code);
        EXPECT_EQ(file->status(), c.after);
        EXPECT_EQ(storedStatus()[file->path()].integerValue(1), c.after);
        EXPECT_EQ(file->activity(), 0);
        EXPECT_EQ(!log.empty(), c.warns);
    }
}

TEST_F(SyncStatusTest, MoveAndConflictFinishRows) {
    for (int before : {1, 2, 3, 4}) {
        const auto destination = document("/moved" + std::to_string(before));
        engine->setFileStatusWithFile(before, destination.get(), true);
        log.clear();
        engine->applyMoveFinished(destination);
        EXPECT_EQ(destination->status(), 1);
        // The destination ends in step whatever it was before. Only 2 and 3 are expected there; 1
        // and 4 are accepted with a warning.
        EXPECT_EQ(!log.empty(), before == 1 || before == 4) << before;
    }
    const auto conflicting = document("/c.kpx");
    const auto copy = document("/c (Conflicted copy).kpx");
    engine->applyItemStarted(conflicting, 1, 4);
    // Set by hand, because starting a conflict leaves the activity at 0 and the later check could
    // not tell whether it was kept.
    engine->setFileActivityWithFile(1, conflicting.get());
    engine->applyConflictFinished(conflicting, copy, 5);  // with an error: unchanged
    EXPECT_EQ(conflicting->status(), 4);
    EXPECT_EQ(copy->status(), 1);
    log.clear();
    engine->applyConflictFinished(conflicting, copy, 0);
    // The conflict splits the 4 in two: the cloud half stays with the original name as 3 and the
    // local half goes to the copy as 2.
    EXPECT_EQ(conflicting->status(), 3);
    EXPECT_EQ(copy->status(), 2);
    EXPECT_EQ(conflicting->activity(), 1);  // a conflict finish leaves the activity
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(storedStatus(), ns::Value(ns::Dictionary{{"/c.kpx", 3}, {"/c (Conflicted copy).kpx", 2}}));
}

TEST_F(SyncStatusTest, CloudChangedPathsAreWrittenOnceAfterTheList) {
    engine->setDebug(true);
    const auto local = document("/local");
    engine->setFileStatusWithFile(2, local.get(), true);
    log.clear();
    engine->applyCloudChangedPaths({"/a", "/b", "/local"});
    EXPECT_EQ(statusWrites(), 1);
    // "/local" keeps its 2 and does not become 4: a listed path is marked only if it was in step.
    EXPECT_EQ(storedStatus(), ns::Value(ns::Dictionary{{"/a", 3}, {"/b", 3}, {"/local", 2}}));
    log.clear();
    engine->applyCloudChangedPaths({"/a", "/local"});
    // Both paths already have the status they would end with, so the file is not written again.
    EXPECT_EQ(statusWrites(), 0);
}

TEST_F(SyncStatusTest, NewUserWalkMarksFilesButNotFoldersOrKitFiles) {
    for (const char* path : {"/a.kpx", "/F/b.kpx", "/F/G/c.kpx", "/.DS_Store", "/_gsdata_/s"}) document(path);
    ns::FileManager::defaultManager()->createDirectoryAtPath(files() + "/Empty", true);
    engine->resetFileStatusForDirectory(TSESyncFile::root());
    // The walk goes down into subfolders but gives folders no entry, not even the empty one, and
    // passes over the system's .DS_Store and the kit's own state folder.
    EXPECT_EQ(engine->fileStatus(), (ns::Dictionary{{"/F/G/c.kpx", 2}, {"/F/b.kpx", 2}, {"/a.kpx", 2}}));
    EXPECT_EQ(storedStatus(), ns::Value(ns::Dictionary()));  // kept in memory until the next write
}

TEST_F(SyncStatusTest, FolderStatusesSettleOnlyWhenStarted) {
    EXPECT_EQ(raised([&] { engine->setDirectoryStatusSynchronized(true); }),
              Raised("Illegal Operation Error", "SyncEngine is not started."));
    const auto folder = TSESyncFile::create(std::string("/F"));
    folder->createDirectory();
    const auto file = document("/F/x");
    engine->setFileStatusWithFile(2, file.get(), true);
    EXPECT_EQ(folder->status(), 2);
    // Only the flag is set, without start(), so no job begins that could change the statuses being
    // checked.
    engine->setIsStarted(true);
    engine->setDirectoryStatusSynchronized(true);
    EXPECT_TRUE(engine->directoryStatusSynchronized());
    // The folder goes back to in step while the file inside it keeps its local change, so settling
    // folders never hides a pending upload.
    EXPECT_EQ(folder->status(), 1);
    EXPECT_EQ(file->status(), 2);
    EXPECT_EQ(storedStatus(), ns::Value(ns::Dictionary{{"/F/x", 2}}));
    engine->setIsStarted(false);
}

TEST_F(SyncStatusTest, StatusesSurviveTerminateAndActivitiesDoNot) {
    const auto file = document("/a.kpx");
    engine->setFileStatusWithFile(4, file.get(), true);
    engine->setFileActivityWithFile(2, file.get());
    engine->terminate();
    EXPECT_EQ(raised([] { TSESyncFile::create(std::string("/a.kpx")); }).second, "SyncEngine is not initialized.");
    initialise();
    const auto again = TSESyncFile::create(std::string("/a.kpx"));
    // The old object is still held by `file`, so its address cannot have been reused: a different
    // pointer means a new object, which took its status from the disk.
    EXPECT_NE(again.get(), file.get());
    EXPECT_EQ(again->status(), 4);
    EXPECT_EQ(again->activity(), 0);
}

// The messages are compared whole, so the missing full stop in the activity getter's text is part
// of what is checked.
TEST_F(SyncStatusTest, NilArgumentsRaise) {
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(raised([&] { engine->getFileStatusWithPath(std::nullopt); }),
              Pair("Illegal Operation Error", "Path is nil."));
    EXPECT_EQ(raised([&] { engine->setFileStatusWithFile(2, nullptr, true); }),
              Pair("Illegal Operation Error", "SyncFile is nil."));
    EXPECT_EQ(raised([&] { engine->getFileActivityWithFile(nullptr); }),
              Pair("Illegal Operation Error", "SyncFile is nil"));
    EXPECT_EQ(raised([&] { engine->registerFile(nullptr); }), Pair("Illegal Operation Error", "SyncFile is nil."));
}

// Which thread comes last for a file is open, so its final status may differ from run to run. The
// test therefore asks only that the map and the file object agree, which would fail if one call
// could change the map between another call's update of map and file.
TEST_F(SyncStatusTest, StatusChangesFromTwoThreadsKeepMapAndFilesInStep) {
    std::vector<TSESyncFilePtr> documents;
    for (int i = 0; i < 6; ++i) documents.push_back(document("/t" + std::to_string(i)));
    std::thread job([&] {
        for (int round = 0; round < 6; ++round) {
            for (const auto& file : documents) {
                engine->applyItemStarted(file, 1, 2);
                engine->applyItemFinished(file, 2, 0);
            }
        }
    });
    for (int round = 0; round < 6; ++round) {
        for (const auto& file : documents) engine->notifyChanged(file.get());
    }
    // The map may be read only after the other thread is done, as a copy taken earlier could
    // differ from the files for good reason.
    job.join();
    const auto map = engine->fileStatus();
    for (const auto& file : documents) {
        const auto entry = map.find(file->path());
        EXPECT_EQ(entry == map.end() ? 1 : int(entry->second.integerValue()), file->status()) << file->path();
        // Every start on the job thread was followed by its finish, and notifyChanged() sets no
        // activity, so none may be left.
        EXPECT_EQ(file->activity(), 0);
    }
}

}  // namespace
}  // namespace tse::testing
