// Engine events as the synchronised file system turns them into its status: the error table, the end of
// a run, the per-file flags and change notices, the threads they arrive on, and the connectivity check.

#include "framework/Classes/model/tests/kpx_sync_engine_events_fixture.h"

#include "framework/Classes/model/kpx_file_moved_notification.h"
#include "framework/Classes/model/tests/kpx_scripted_account_token.h"
#include "platform/foundation/key_value_observing.h"

namespace kpx::testing {
namespace {

// Each test first sets what the engine will answer (status, activity, started, work left), then
// posts engine notifications and compares what the facade and its file objects report. Posts
// mostly go through postFromJobThread, which serves the run loop until the post has returned, so
// the assertions after it need no waiting of their own; change notices are counted only after
// drain(). ErrorState and Counts gather several values into one comparable, printable whole, so a
// table case states its full outcome. The connectivity tests at the end swap in a scripted token
// and compare its recorded calls, thread by thread and in order.
struct ErrorState {
    bool quota = false, full = false, tokenExpired = false, didError = false;
    std::int32_t code = 0;
    bool operator==(const ErrorState&) const = default;
};

// GoogleTest picks this up to print both sides of a failed comparison; without it a failure would
// show only the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ErrorState& s) {
    return out << "quota=" << s.quota << " full=" << s.full << " expired=" << s.tokenExpired
               << " didError=" << s.didError << " code=" << s.code;
}

// The aggregate is filled by position, so the order here has to follow the fields of ErrorState.
// Swapping two of the flags in one place only would still compile and would compare the wrong
// values.
ErrorState stateOf(const KPXSyncFileSystem& system) {
    return {system.isQuotaExceeded(), system.isFileSystemFull(), system.didTokenExpire(),
            system.didErrorHappenDuringSync(), system.synchronizationErrorCode()};
}

// Each code goes through both channels, once as an engine error and once as a per-file error, and
// both must leave the same state behind.
TEST_F(SyncEngineEventsTest, ErrorTableThroughPostedEvents) {
    struct Case {
        long code;
        // Fields a case does not name keep their defaults and are compared too. So {} for codes 1
        // and 14 demands that the error leaves no trace at all, and code 8 must set tokenExpired
        // without didError or a code.
        ErrorState want;
    } cases[] = {
        {1, {}},
        {14, {}},
        {30, {.quota = true, .didError = true, .code = 30}},
        {35, {.full = true, .didError = true, .code = 35}},
        {9, {.didError = true, .code = 9}},
        {36, {.didError = true, .code = 36}},
        {8, {.tokenExpired = true}},  // the facade is not started: nothing to stop
    };
    // Counts across both loops: seven codes in two forms use the roots round0 to round13. Each
    // combination starts at a root of its own, so that a flag set by one case cannot satisfy the
    // next.
    int round = 0;
    for (const auto& c : cases) {
        for (const bool perFile : {false, true}) {
            restartAt(modelRoot + "/round" + std::to_string(round++));
            postFromJobThread(tse::kTavexSyncEngineSyncStartedNotification);
            postError(c.code, perFile);
            EXPECT_EQ(stateOf(*system), c.want) << "code " << c.code << (perFile ? " per file" : " engine");
            EXPECT_FALSE(engine->isStopping());
        }
    }
}

// The counterpart to code 8 in the table above. With the engine started, the same error must also
// begin a stop, and the state must still show neither didError nor a code.
TEST_F(SyncEngineEventsTest, ExpiredTokenStopsAStartedFacadeAndRecordsNoCode) {
    engine->setIsStarted(true);
    postError(8);
    EXPECT_TRUE(engine->isStopping());
    EXPECT_EQ(stateOf(*system), (ErrorState{.tokenExpired = true}));
    // The stop is only under way when postError returns; moving the run loop on by 2.0 lets it
    // finish. The code is read again afterwards because the end of the stop must not record one
    // either.
    ns::RunLoop::main().advance(2.0);
    EXPECT_FALSE(engine->isStarted());
    EXPECT_EQ(system->synchronizationErrorCode(), 0);
}

// Both error notifications arrive here with a null object, and processError is given null
// directly, so each of these routes has to accept an error that carries no event.
TEST_F(SyncEngineEventsTest, ErrorsWithoutAnEventChangeNothing) {
    postFromJobThread(tse::kTavexSyncEngineErrorNotification);
    postFromJobThread(tse::kTavexSyncEngineSyncFileErrorNotification);
    system->processError(nullptr);
    EXPECT_EQ(stateOf(*system), ErrorState{});
}

// Follows the quota flag over three runs. The first gets error 30 and completes, which must not
// clear the flag; the second completes without an error and clears it; the third finds nothing to
// change.
TEST_F(SyncEngineEventsTest, RunStartProgressAndCleanEndClearAnEarlierQuota) {
    postFromJobThread(tse::kTavexSyncEngineSyncStartedNotification);
    EXPECT_TRUE(system->isSynchronizing());
    EXPECT_FALSE(system->isSynchronized());
    postFromJobThread(tse::kTavexSyncEngineSyncProgressNotification,
                      std::make_shared<tse::TSESyncEngineProgressEvent>(64, "step"));
    EXPECT_EQ(system->percentSynchronized(), 64.0);
    // The error falls between the start and the completion of one run. That is why the completion
    // leaves isSynchronized false, although the run is over.
    postError(30);
    postFromJobThread(tse::kTavexSyncEngineSyncCompletedNotification);
    EXPECT_FALSE(system->isSynchronizing());
    EXPECT_FALSE(system->isSynchronized());
    EXPECT_TRUE(system->isQuotaExceeded());  // the run itself had the error

    // Both observers share one counter and are added only after the failing run, so that its own
    // changes to the two properties are not counted. Two clean runs then give 1 for quotaExceeded
    // and 1 for synchronizationErrorCode.
    int announced = 0;
    auto token = ns::observeKeyPath(system, "quotaExceeded", 0, [&](const ns::KeyValueChange&) { ++announced; });
    auto codeToken = ns::observeKeyPath(system, "synchronizationErrorCode", 0, [&](const ns::KeyValueChange&) { ++announced; });
    for (int run = 0; run < 2; ++run) {
        postFromJobThread(tse::kTavexSyncEngineSyncStartedNotification);
        postFromJobThread(tse::kTavexSyncEngineSyncCompletedNotification);
    }
    EXPECT_EQ(announced, 2);  // one clearing each; the second clean run has nothing to clear
    EXPECT_FALSE(system->isQuotaExceeded());
    EXPECT_EQ(system->synchronizationErrorCode(), 0);
    EXPECT_TRUE(system->isSynchronized());
}

// An abort is weaker evidence than a completion, so an earlier error goes only if the engine has
// nothing left to do or the files that count all have status 1. With 1 and 2 and work left, the
// quota flag stays; with 1 and 1 it goes.
TEST_F(SyncEngineEventsTest, AbortedRunClearsOnlyWhenEveryLiveFileIsInStep) {
    placeDocument("/F/a.dorvo", "a");
    placeDocument("/F/b.dorvo", "b");
    auto a = file("/F/a.dorvo");
    auto b = file("/F/b.dorvo");
    auto ghost = file("/F/gone.dorvo");  // live, but nothing on the device: not counted
    // Status 3 would hold the clearing back if this file counted. The 1/1 case, which must clear
    // although work is left, shows that it does not.
    engine->setFileStatusWithPath(3, "/F/gone.dorvo", false);

    struct Case {
        int statusA, statusB;
        // cleared is expected of both the quota flag and allFilesSynchronized, while aInStep
        // concerns the first file alone. In the first case a is in step with status 1, yet b with
        // status 2 keeps the whole from clearing.
        bool needsSynchronizing, cleared, aInStep;
    } cases[] = {
        {1, 2, true, false, true},
        {4, 1, true, false, false},
        {1, 1, true, true, true},
        {2, 3, false, true, true},  // with nothing left to do the engine's status is not asked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.statusA << "/" << c.statusB << " needs " << c.needsSynchronizing);
        // This first run only plants the error. It is aborted with nothing left to do, and still
        // the flag must survive, because the error belongs to that same run; the assertion stops
        // the test if the case proper would start without it.
        postFromJobThread(tse::kTavexSyncEngineSyncStartedNotification);
        postError(30);
        postFromJobThread(tse::kTavexSyncEngineSyncAbortedNotification);
        ASSERT_TRUE(system->isQuotaExceeded());

        engine->setFileStatusWithPath(c.statusA, "/F/a.dorvo", false);
        engine->setFileStatusWithPath(c.statusB, "/F/b.dorvo", false);
        postFromJobThread(tse::kTavexSyncEngineSyncStartedNotification);
        // Set after the start and before the abort, so that it is in force when the abort is
        // handled.
        engine->setNeedsSynchronizing(c.needsSynchronizing);
        postFromJobThread(tse::kTavexSyncEngineSyncAbortedNotification);
        EXPECT_EQ(!system->isQuotaExceeded(), c.cleared);
        EXPECT_EQ(system->allFilesSynchronized(), c.cleared);
        EXPECT_EQ(a->isSynchronized(), c.aInStep);
        // The facade as a whole asks for more than its files do. In the 1/1 case every counted
        // file is in step and the error is cleared, but work is left, so isSynchronized stays
        // false.
        EXPECT_EQ(system->isSynchronized(), c.cleared && !c.needsSynchronizing);
        EXPECT_FALSE(system->isSynchronizing());
        // Puts the engine back to having nothing to do, which the planting run of the next case
        // starts from.
        engine->setNeedsSynchronizing(false);
    }
}

// --- per-file flags and notices ---

struct Counts {
    // Increases rather than totals: change counts gained by the file and by the folder above it,
    // and file-moved notifications seen while the event was handled.
    int file = 0, folder = 0, moves = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "file+" << c.file << " folder+" << c.folder << " moves " << c.moves;
}

// Activity 2 means the item is coming down and 1 that it is going up, as the flag checks below
// confirm. An item going up holds changes made on this device, so its events must add to no count
// and leave the unpacked cache alone.
TEST_F(SyncEngineEventsTest, LocalChangesNotifyOnlyWhenComingDown) {
    enum Kind { Created, Updated, Deleted, Moved };
    struct Case {
        Kind kind;
        int activity;
        int status;
        Counts want;
    } cases[] = {
        {Created, 2, 1, {1, 1, 0}},
        {Created, 1, 1, {}},
        {Updated, 2, 1, {1, 0, 0}},  // the update notice
        {Updated, 2, 4, {1, 1, 0}},  // in conflict: the create notice
        {Updated, 1, 4, {}},
        {Deleted, 2, 1, {1, 1, 0}},
        {Deleted, 1, 1, {}},
        {Moved, 2, 1, {1, 1, 1}},
        {Moved, 1, 1, {}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " activity " << c.activity << " status " << c.status);
        // A path of its own for each round gives every case a fresh file object and cache. The
        // folder /F is shared by all of them, so its count keeps growing and only differences can
        // be compared.
        const std::string path = "/F/doc" + std::to_string(round++) + ".dorvo";
        placeDocument(path, "x");
        auto doc = file(path);
        auto folder = file("/F");
        // Unpacks the document so that a cache exists. Without this step the last check of the
        // loop could not tell a dropped cache from one that was never there.
        ASSERT_EQ(doc->acquireContents(unpacker()), nullptr);
        // Comes before the counts are read, so that nothing the started notification may add is
        // charged to the event under test.
        startItem(path, c.status, c.activity);
        EXPECT_EQ(doc->isSynchronizingDown(), c.activity == 2);
        EXPECT_EQ(doc->isSynchronizingUp(), c.activity == 1);
        EXPECT_EQ(doc->hasConflict(), c.status == 4);

        int moves = 0;
        auto moveToken = ns::NotificationCenter::defaultCenter()->addObserver(
            KPXFileMovedNotification::kName, nullptr, [&](const ns::Notification&) { ++moves; });
        const int fileBefore = doc->didChangeCount(), folderBefore = folder->didChangeCount();
        switch (c.kind) {
        case Created:
            postFromJobThread(tse::kTavexSyncEngineSyncFileCreatedNotification, std::make_shared<tse::TSESyncFileEvent>(item(path)));
            break;
        case Updated:
            postFromJobThread(tse::kTavexSyncEngineSyncFileUpdatedNotification, std::make_shared<tse::TSESyncFileEvent>(item(path)));
            break;
        case Deleted:
            postFromJobThread(tse::kTavexSyncEngineSyncFileDeletedNotification, std::make_shared<tse::TSESyncFileEvent>(item(path)));
            break;
        case Moved:
            // The target lies in another folder, but the counts are taken on the old path and on
            // /F, the folder the item leaves.
            postFromJobThread(tse::kTavexSyncEngineSyncFileMoveCompletedNotification,
                              std::make_shared<tse::TSESyncFileMoveEvent>(item(path), item("/G/moved.dorvo")));
            break;
        }
        drain();
        EXPECT_EQ((Counts{doc->didChangeCount() - fileBefore, folder->didChangeCount() - folderBefore, moves}), c.want);
        // A notice drops the cache unpacked before the engine changed the file.
        EXPECT_EQ(registry()->entryForPath(path)->doesCacheExist, c.want == Counts{});
    }
}

// Only the folder has a live object here; the ghost has none. Its events must still reach the
// folder where they concern its contents, and handling them must not create a registry entry for
// the ghost.
TEST_F(SyncEngineEventsTest, PathsWithoutALiveFileStillNotify) {
    placeDocument("/F/kept.dorvo", "k");
    auto folder = file("/F");
    struct Case {
        const char* notification;
        int folderChanges;
    } cases[] = {
        {tse::kTavexSyncEngineSyncFileCreatedNotification, 1},
        {tse::kTavexSyncEngineSyncFileUpdatedNotification, 1},  // sent as a create
        {tse::kTavexSyncEngineSyncFileDeletedNotification, 1},
        {tse::kTavexSyncEngineSyncFileCompletedNotification, 0},
        {tse::kTavexSyncEngineSyncFileProgressNotification, 0},
    };
    for (const auto& c : cases) {
        const int before = folder->didChangeCount();
        // The plain file event serves every notification in the table but progress, which gets the
        // event type that carries the bytes done and the total.
        ns::ObjectPtr event = std::make_shared<tse::TSESyncFileEvent>(item("/F/ghost.dorvo"));
        if (std::string(c.notification) == tse::kTavexSyncEngineSyncFileProgressNotification) {
            event = std::make_shared<tse::TSESyncFileProgressEvent>(item("/F/ghost.dorvo"), 1, 2);
        }
        postFromJobThread(c.notification, event);
        drain();
        EXPECT_EQ(folder->didChangeCount() - before, c.folderChanges) << c.notification;
        EXPECT_EQ(registry()->entryForPath("/F/ghost.dorvo"), nullptr) << c.notification;
    }
    // The started notification carries the item itself and not an event around it, so it cannot
    // share the loop above.
    const int before = folder->didChangeCount();
    postFromJobThread(tse::kTavexSyncEngineSyncFileStartedNotification, item("/F/ghost.dorvo"));
    EXPECT_EQ(folder->didChangeCount(), before);
    EXPECT_EQ(registry()->entryForPath("/F/ghost.dorvo"), nullptr);
}

// Unlike the local changes above, a conflict copy is announced with activity 1 as well as 2: the
// copy is a new file whichever way the original was going.
TEST_F(SyncEngineEventsTest, ConflictCopyIsAlwaysAnnounced) {
    placeDocument("/F/a.dorvo", "a");
    auto folder = file("/F");
    auto copy = file("/F/a-CONFLICT.dorvo");
    for (const int activity : {1, 2}) {
        startItem("/F/a.dorvo", 4, activity);
        // Read after startItem and before the conflict starts. The start, which names no copy yet,
        // must add nothing; the completion must add exactly one to the folder and one to the copy.
        const int folderBefore = folder->didChangeCount(), copyBefore = copy->didChangeCount();
        postFromJobThread(tse::kTavexSyncEngineSyncFileConflictStartedNotification,
                          std::make_shared<tse::TSESyncFileConflictEvent>(item("/F/a.dorvo"), nullptr));
        EXPECT_EQ(folder->didChangeCount(), folderBefore);
        postFromJobThread(tse::kTavexSyncEngineSyncFileConflictCompletedNotification,
                          std::make_shared<tse::TSESyncFileConflictEvent>(item("/F/a.dorvo"), item("/F/a-CONFLICT.dorvo")));
        drain();
        EXPECT_EQ(folder->didChangeCount() - folderBefore, 1) << activity;
        EXPECT_EQ(copy->didChangeCount() - copyBefore, 1) << activity;
    }
}

// The chain runs from the file up to the root, and all of it must lose the synchronized mark when
// the file starts. /H lies outside the chain and must keep its mark.
TEST_F(SyncEngineEventsTest, FileStartedMarksTheFileAndEveryFolderAboveNotSynchronized) {
    placeDocument("/F/G/a.dorvo", "a");
    std::vector<std::shared_ptr<KPXSyncFile>> chain{file("/F/G/a.dorvo"), file("/F/G"), file("/F"), file("/")};
    for (const auto& each : chain) each->setIsSynchronized(true);
    auto other = file("/H");
    other->setIsSynchronized(true);
    // A value other than 0, so that the reset by the start of the item can be seen.
    chain[0]->setPercentSynchronized(40.0);

    startItem("/F/G/a.dorvo", 2, 1);
    for (const auto& each : chain) EXPECT_FALSE(each->isSynchronized()) << each->path();
    EXPECT_TRUE(other->isSynchronized());
    EXPECT_EQ(chain[0]->percentSynchronized(), 0.0);
    EXPECT_TRUE(chain[0]->isSynchronizingUp());
    EXPECT_FALSE(chain[0]->hasConflict());

    // Its end clears the flags and reads the engine's status.
    engine->setFileStatusWithPath(1, "/F/G/a.dorvo", false);
    postFromJobThread(tse::kTavexSyncEngineSyncFileCompletedNotification,
                      std::make_shared<tse::TSESyncFileEvent>(item("/F/G/a.dorvo")));
    EXPECT_TRUE(chain[0]->isSynchronized());
    EXPECT_FALSE(chain[0]->isSynchronizingUp());
    EXPECT_FALSE(chain[0]->isSynchronizingDown());
    // The engine's status stays at 4 this time. On completion hasConflict falls along with the
    // direction flags, while isSynchronized follows the status and stays false.
    startItem("/F/G/a.dorvo", 4, 2);
    EXPECT_TRUE(chain[0]->hasConflict());
    EXPECT_TRUE(chain[0]->isSynchronizingDown());
    postFromJobThread(tse::kTavexSyncEngineSyncFileCompletedNotification,
                      std::make_shared<tse::TSESyncFileEvent>(item("/F/G/a.dorvo")));
    EXPECT_FALSE(chain[0]->hasConflict());
    EXPECT_FALSE(chain[0]->isSynchronized());  // still in conflict
}

TEST_F(SyncEngineEventsTest, FileProgressIsTheShareOfBytesDone) {
    // The values are picked around the 32-bit limits: 3 GiB is 3221225472, above the signed
    // maximum of 2147483647, and 6 GiB is 6442450944, which does not fit even unsigned. Both
    // counts have to stay 64 bits wide all the way to the division.
    constexpr std::int64_t GiB = 1LL << 30;
    placeDocument("/a.dorvo", "a");
    auto doc = file("/a.dorvo");
    struct Case {
        std::int64_t done, total;
        double percent;
    } cases[] = {
        {512, 2048, 25.0},
        {3 * GiB, 6 * GiB, 50.0},           // beyond what 32 bits hold
        {3 * GiB, 4 * GiB, 75.0},           // what 32 bits would read as negative
        {1, 3, double(float(100.0 / 3))},  // kept in single precision
        {0, 0, 0.0},                       // nothing to transfer
        {7, 7, 100.0},
    };
    for (const auto& c : cases) {
        postFromJobThread(tse::kTavexSyncEngineSyncFileProgressNotification,
                          std::make_shared<tse::TSESyncFileProgressEvent>(item("/a.dorvo"), c.done, c.total));
        // An exact comparison, with no tolerance. A third therefore has to be written as the float
        // nearest to 33.3333, widened to double, because the plain double 100.0 / 3 differs from
        // it. The 0 of 0 case also rules out a division by zero, which would give a NaN that
        // equals nothing.
        EXPECT_EQ(doc->percentSynchronized(), c.percent) << c.done << " of " << c.total;
    }
}

// The same two notifications are posted first with logging off, then the switch is set and further
// ones must each leave their line.
TEST_F(SyncEngineEventsTest, DebugLinesOnlyWhileLogging) {
    log.clear();  // the facade's own set-up lines
    postFromJobThread(tse::kTavexSyncEngineSyncStartedNotification);
    postFromJobThread(tse::kTavexSyncEngineStartedNotification);
    EXPECT_TRUE(log.empty());
    system->setLogging(true);
    const auto event = std::make_shared<tse::TSESyncFileEvent>(item("/a.dorvo"));
    postFromJobThread(tse::kTavexSyncEngineSyncFileCreatedNotification, event);
    postFromJobThread(tse::kTavexSyncEngineSyncFileMoveStartedNotification,
                      std::make_shared<tse::TSESyncFileMoveEvent>(item("/a.dorvo"), nullptr));
    postFromJobThread(tse::kTavexSyncEngineStartedNotification);
    postFromJobThread(tse::kTavexSyncEngineSyncCompletedNotification);
    EXPECT_TRUE(logged(R"(KPXSync: File created: TSESyncFileEvent: file="/a.dorvo")"));
    // The delimiter x is needed because the text contains a closing parenthesis followed by a
    // quote, in "(null)", which would end a raw string without a delimiter. A move event without a
    // target must print that word.
    EXPECT_TRUE(logged(R"x(KPXSync: File move started: TSESyncFileMoveEvent: file="/a.dorvo" moved_file="(null)")x"));
    EXPECT_TRUE(logged("KPXSync: engine started"));
    EXPECT_TRUE(logged("KPXSync: completed"));
}

// The posts still return, since postFromJobThread waits for its own flag and not for an observer;
// the facade must simply no longer react to them.
TEST_F(SyncEngineEventsTest, TerminateEndsTheListening) {
    system->terminate();
    postFromJobThread(tse::kTavexSyncEngineSyncStartedNotification);
    postError(30);
    EXPECT_FALSE(system->isSynchronizing());
    EXPECT_FALSE(system->isQuotaExceeded());
}

// --- threads ---

TEST_F(SyncEngineEventsTest, EventsFromTheJobThreadArriveInOrderWhilePosterWaits) {
    // Saves on the operation queue and events from a job thread run against each other while the
    // main thread serves both. The test checks that the handlers run on the main thread, in
    // posting order, each finished before its post returns, and that the documents survive.
    placeDocument("/a.dorvo", "a");
    placeDocument("/b.dorvo", "b");
    auto a = file("/a.dorvo");
    auto b = file("/b.dorvo");
    ASSERT_EQ(a->acquireContents(unpacker()), nullptr);
    ASSERT_EQ(b->acquireContents(unpacker()), nullptr);

    // The list is filled by the observer and read by the test body, both on the main thread. The
    // job thread may not touch it, so it checks the atomic seenCount instead.
    std::vector<double> seen;
    std::atomic<std::size_t> seenCount{0};
    bool offMain = false;
    auto token = ns::observeKeyPath(system, "percentSynchronized", 0, [&](const ns::KeyValueChange&) {
        offMain = offMain || !ns::RunLoop::isMainThread();
        // An empty value is recorded as -1, which is never among the expected values 1 to 40 and
        // so shows up as a failure.
        seen.push_back(system->percentSynchronized().value_or(-1));
        ++seenCount;
    });
    auto fileToken = ns::observeKeyPath(a, "percentSynchronized", 0, [&](const ns::KeyValueChange&) {
        offMain = offMain || !ns::RunLoop::isMainThread();
    });

    constexpr int kEvents = 40;
    for (int round = 0; round < 5; ++round) {
        seen.clear();
        seenCount = 0;
        std::atomic<int> saves{0};
        for (int i = 0; i < 4; ++i) {
            // doc is chosen when the block is created, since i will have moved on by the time it
            // runs. Rounds 0 and 2 take b, 1 and 3 take a, which gives two saves for each
            // document.
            KPXFileSystem::operationQueue()->addOperationWithBlock([&, doc = i % 2 ? a : b] {
                EXPECT_EQ(doc->updateData(packer()), nullptr);
                ++saves;
                ns::RunLoop::main().wakeUp();
            });
        }
        std::atomic<bool> done{false};
        std::atomic<int> handledLate{0};
        std::thread job([&] {
            for (int i = 1; i <= kEvents; ++i) {
                ns::NotificationCenter::defaultCenter()->post(
                    tse::kTavexSyncEngineSyncProgressNotification,
                    std::make_shared<tse::TSESyncEngineProgressEvent>(unsigned(i), ""));
                // The handler has run by the time the post returns.
                if (seenCount.load() != std::size_t(i)) ++handledLate;
                // The last of these reports 40 of 40, which is the 100.0 checked on the file at
                // the end of the round.
                ns::NotificationCenter::defaultCenter()->post(
                    tse::kTavexSyncEngineSyncFileProgressNotification,
                    std::make_shared<tse::TSESyncFileProgressEvent>(std::string("/a.dorvo"), i, kEvents));
            }
            done = true;
            ns::RunLoop::main().wakeUp();
        });
        // The main thread has to serve the run loop before it joins. Each post waits for its
        // handler to run here, so joining first would leave both threads waiting for each other.
        runMainLoopUntil([&] { return done.load() && saves.load() == 4; });
        job.join();
        KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
        drain();

        std::vector<double> expected;
        for (int i = 1; i <= kEvents; ++i) expected.push_back(i);
        EXPECT_EQ(seen, expected) << "round " << round;
        EXPECT_EQ(handledLate.load(), 0);
        EXPECT_EQ(a->percentSynchronized(), 100.0);
    }
    EXPECT_FALSE(offMain);
    // Ten saves of each document have run against the events by now, and the text must be what was
    // placed at the start.
    EXPECT_EQ(documentText("/a.dorvo"), "a");
}

// No run loop is served between a post and its check, so a handler that was merely queued for the
// main thread would fail here.
TEST_F(SyncEngineEventsTest, EventPostedOnTheMainThreadIsHandledAtOnce) {
    ns::NotificationCenter::defaultCenter()->post(tse::kTavexSyncEngineSyncStartedNotification);
    EXPECT_TRUE(system->isSynchronizing());
    ns::NotificationCenter::defaultCenter()->post(tse::kTavexSyncEngineSyncProgressNotification,
                                                  std::make_shared<tse::TSESyncEngineProgressEvent>(12, ""));
    EXPECT_EQ(system->percentSynchronized(), 12.0);
}

// --- connectivity ---

class SyncConnectivityTest : public SyncEngineEventsTest {
protected:
    using Call = ScriptedAccountToken::Call;

    // The base set-up has to come first, because it provides the system that receives the
    // credentials. Every test here thus begins with a token that answers "current".
    void SetUp() override {
        SyncEngineEventsTest::SetUp();
        token = std::make_shared<ScriptedAccountToken>(std::string("current"));
        system->setCredentialsAccessTokenServerEndpoint("user", token, "https://127.0.0.1");
    }

    // Runs the check and whatever it queued, on the file systems' queue and back on the main thread.
    void settle() {
        // The queue is emptied before the main thread is served, because a renewal runs on the
        // queue and the token is asked for again on the main thread afterwards.
        KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
        drain();
    }

    std::shared_ptr<ScriptedAccountToken> token;
    // By position: the question, on the main thread, on the queue, sign-in screen allowed. A
    // renewal started by the check must therefore run on the queue and must not bring up a sign-in
    // screen.
    const Call refreshOnQueue{"refresh", false, true, false};
    const Call tokenOnMain{"getToken", true, false, false};
};

// Synchronizing is never switched on here. Even with an expired token, neither check may ask the
// token anything, and the expired flag stays as it was.
TEST_F(SyncConnectivityTest, SwitchOffDoesNothing) {
    postError(8);
    system->checkConnectivity();
    system->recheckConnectivity();
    settle();
    EXPECT_TRUE(token->calls().empty());
    EXPECT_TRUE(system->didTokenExpire());
}

// The token answers "current" at the first question, so a single getToken on the main thread is
// the whole check and no renewal follows.
TEST_F(SyncConnectivityTest, CurrentTokenEndsTheCheck) {
    system->setSynchronizingOnForTesting(true);
    system->checkConnectivity();
    settle();
    EXPECT_EQ(token->calls(), std::vector<Call>{tokenOnMain});
}

// With the engine already started the check ends before it asks for the token, although
// synchronizing is on.
TEST_F(SyncConnectivityTest, StartedEngineIsLeftAlone) {
    system->setSynchronizingOnForTesting(true);
    engine->setIsStarted(true);
    system->checkConnectivity();
    settle();
    EXPECT_TRUE(token->calls().empty());
    engine->setIsStarted(false);
}

TEST_F(SyncConnectivityTest, ExpiredTokenIsRenewedOnTheQueueThenRechecked) {
    system->setSynchronizingOnForTesting(true);
    postError(8);
    // Drops whatever the error itself made the facade ask, so that the list compared below begins
    // with the explicit check.
    token->clearCalls();
    system->checkConnectivity();
    // The flag falls within checkConnectivity itself, before the queue has been waited for. As the
    // token was known to be expired, the renewal comes first and getToken only afterwards, as the
    // recheck.
    EXPECT_FALSE(system->didTokenExpire());
    settle();
    EXPECT_EQ(token->calls(), (std::vector<Call>{refreshOnQueue, tokenOnMain}));

    // A missing token is renewed the same way.
    auto empty = std::make_shared<ScriptedAccountToken>(std::nullopt);
    system->setCredentialsAccessTokenServerEndpoint("user", empty, "https://127.0.0.1");
    system->checkConnectivity();
    settle();
    // Nothing marks this token as expired, so the check has to ask first. It gets no value, renews
    // on the queue, and the recheck then finds "renewed".
    EXPECT_EQ(empty->calls(), (std::vector<Call>{tokenOnMain, refreshOnQueue, tokenOnMain}));
}

// No test code calls the check here: the end of the stop that error 8 began has to set it off.
TEST_F(SyncConnectivityTest, StoppedFacadeAfterAnExpiredTokenRenewsIt) {
    system->setSynchronizingOnForTesting(true);
    engine->setIsStarted(true);
    postError(8);
    EXPECT_TRUE(token->calls().empty());  // started: the check waits for the stop
    ns::RunLoop::main().advance(2.0);    // the stop completes and the stopped notification arrives
    settle();
    EXPECT_FALSE(engine->isStarted());
    EXPECT_EQ(token->calls(), (std::vector<Call>{refreshOnQueue, tokenOnMain}));
}

}  // namespace
}  // namespace kpx::testing
