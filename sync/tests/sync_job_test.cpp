// The facade's job side with the job thread's bridge against the cloud double: starting for a user,
// stopping, the job and item notifications in their orders, errors by the engine's rules, and the
// deletion of the server's sync state.

#include <gtest/gtest.h>

#include "platform/synckit/tests/sync_test_support.h"
#include "sync/tests/sync_job_fixture.h"
#include "sync/tse_event_poller.h"
#include "sync/tse_sync_engine_events.h"
#include "sync/tse_sync_file_events.h"

namespace tse::testing {
namespace {

using Names = std::vector<std::string>;

// The tests read the facade's reaction right after this call, without running the main loop, so
// they rely on the notification being handled before it returns.
void postBridge(const char* name, ns::ObjectPtr object = nullptr) {
    ns::NotificationCenter::defaultCenter()->post(name, std::move(object));
}

// Builds what the bridge sends about one item. An item that went well keeps the default code 0.
// For a move or a conflict copy the started event carries the old path and the finished event the
// new one, so the two events of one item may differ in path.
std::shared_ptr<TSESyncEngineBridgeItemEvent> item(const std::string& path, int side, int action, int code = 0,
                                                   const std::optional<std::string>& message = std::nullopt) {
    return std::make_shared<TSESyncEngineBridgeItemEvent>(path, side, action, makeSyncEngineError(code, message));
}

class SyncJobLifecycleTest : public SyncJobTest {
protected:
    // Started offline, so that no job thread runs: the job notifications come from the test, as the bridge
    // would post them.
    void startWithoutJobs() {
        network->set(net::NotReachable);
        signIn();
        engine->start();
        // The state of a running job is set by hand, since no job thread is there to set it. The
        // errors posted later are then handled as those of a job in progress.
        engine->setIsSynchronizing(true);
        postBridge(kTavexSyncEngineBridgeJobStartedNotification);
        // Drops what start() and the posted job start made the facade say, so that heardNames() in
        // a test begins with the test's own notifications.
        forgetHeard();
        std::lock_guard lock(heardMutex);
        jobsStarted = jobsEnded = 0;
    }
};

// Walks through the start in its order of checks: token, user id, then the clean-up for a user the
// facade has not seen, and last a second start for the same user, which must clean up nothing.
TEST_F(SyncJobLifecycleTest, StartRefusesWithoutTokenOrUserAndANewUserBeginsAfresh) {
    // The bridge is taken away so that start() is seen alone: no job may touch the files and
    // statuses checked below.
    engine->setSyncEngineBridge(nullptr);
    // Both the token and the user are missing here, and the error names the token, so the token is
    // checked first.
    EXPECT_EQ(raised([&] { engine->start(); }), Raised("Illegal Operation Error", "Access token is not set."));
    engine->setAccessToken(std::string("token-1"));
    EXPECT_EQ(raised([&] { engine->start(); }), Raised("Illegal Operation Error", "User id is not set."));

    // What another user might have left: the kit's state, a temporary file and a document. The
    // first two must go and the document must stay.
    writeText(files() + "/_gsdata_/state.json", "{}");
    writeText(root + "/tmp/left.over", "x");
    writeText(files() + "/a.dorvo", "a");
    engine->setUserId(std::string("user-1"));
    engine->start();
    EXPECT_FALSE(exists(files() + "/_gsdata_"));
    EXPECT_FALSE(exists(root + "/tmp/left.over"));
    // The temporary folder is emptied but has to be there again after the start.
    EXPECT_TRUE(exists(root + "/tmp"));
    // For a new user every document counts as not yet uploaded, so one that nobody touched is
    // marked as a local change.
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/a.dorvo")), kTSESyncFileStatusLocalChange);
    EXPECT_EQ(engine->config().at("userId").stringValue(), "user-1");
    EXPECT_EQ(heardNames(), Names{kTavexSyncEngineStartedNotification});
    EXPECT_TRUE(engine->needsSynchronizing());

    // The same user again keeps the kit's state, the temporary folder and the statuses.
    engine->stop();
    // The stop is finished by a delayed step, so both are needed: the clock reaching two seconds
    // and the main loop running once. Without them the facade would still be started and the
    // second start would prove nothing.
    clock->advance(2.0);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_FALSE(engine->isStarted());
    writeText(files() + "/_gsdata_/state.json", "{}");
    writeText(root + "/tmp/kept", "x");
    // The status is set to one that the walk for a new user would not give. Had the second start
    // taken the user for a new one, it would read as a local change again.
    engine->setFileStatusWithPath(kTSESyncFileStatusSynchronized, std::string("/a.dorvo"), true);
    engine->start();
    EXPECT_TRUE(exists(files() + "/_gsdata_/state.json"));
    EXPECT_TRUE(exists(root + "/tmp/kept"));
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/a.dorvo")), kTSESyncFileStatusSynchronized);
}

TEST_F(SyncJobLifecycleTest, AStopWithoutAJobEndsTwoSecondsLater) {
    engine->setSyncEngineBridge(nullptr);
    signIn();
    engine->start();
    forgetHeard();
    engine->stop();
    // The delay is checked from both sides: at 1.9 seconds the facade is still started, and at 1.9
    // + 0.2 = 2.1 seconds it has stopped.
    clock->advance(1.9);
    // The loop has to run here too. Without it, a stop that came due too early would go unnoticed
    // and the next check would pass for the wrong reason.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(engine->isStarted());
    clock->advance(0.2);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(engine->isStarted());
    EXPECT_EQ(heardNames(), Names{kTavexSyncEngineStoppedNotification});
}

TEST_F(SyncJobLifecycleTest, ProgressShowsOnlyTheSynchronisingHalf) {
    startWithoutJobs();
    // The bridge counts a whole job as 0 to 100, and the facade shows the second half stretched to
    // the full range: 75 gives (75 - 50) * 2 = 50 and 100 gives 100. The values are unsigned, so
    // those below 50 must be held at 0 instead of being subtracted from, which would wrap to a
    // huge number.
    for (unsigned percent : {10u, 49u, 50u, 75u, 100u}) {
        postBridge(kTavexSyncEngineBridgeJobProgressNotification,
                   std::make_shared<TSESyncEngineProgressEvent>(percent, "info"));
    }
    std::vector<unsigned> shown;
    for (const auto& note : heardOf(kTavexSyncEngineSyncProgressNotification)) {
        shown.push_back(std::dynamic_pointer_cast<TSESyncEngineProgressEvent>(note.object)->percentComplete());
    }
    EXPECT_EQ(shown, (std::vector<unsigned>{0, 0, 0, 50, 100}));
    // No end of the job was posted, so the folder statuses are settled on the strength of the
    // progress alone.
    EXPECT_TRUE(engine->directoryStatusSynchronized());
}

TEST_F(SyncJobLifecycleTest, AnExpiredTokenStopsTheFacadeBeforeReportingIt) {
    startWithoutJobs();
    // The error arrives with the general code 1, and only the text "code 401" tells that the token
    // was refused.
    postBridge(kTavexSyncEngineBridgeErrorNotification,
               std::make_shared<TSESyncEngineErrorEvent>(1, std::string("listing failed: code 401")));
    // The order matters to listeners: whoever hears the error finds the facade already stopped.
    // The clock is not advanced here, so this stop does not take the two seconds of a stop without
    // a job.
    EXPECT_EQ(heardNames(), (Names{kTavexSyncEngineStoppedNotification, kTavexSyncEngineErrorNotification,
                                   kTavexSyncEngineSyncAbortedNotification}));
    auto error = std::dynamic_pointer_cast<TSESyncEngineErrorEvent>(heardOf(kTavexSyncEngineErrorNotification)[0].object);
    // The facade replaces the posted code 1 by 8, its own code for a refused token.
    EXPECT_EQ(error->error()->code(), 8);
    EXPECT_FALSE(engine->isStarted());
    // The work was not done, so the need for a job must outlive the stop, or the next start would
    // leave the changes lying.
    EXPECT_TRUE(engine->needsSynchronizing());
}

TEST_F(SyncJobLifecycleTest, ASkippableJobErrorEndsAsAbortedNeverAsSuccess) {
    startWithoutJobs();
    postBridge(kTavexSyncEngineBridgeErrorNotification,
               std::make_shared<TSESyncEngineErrorEvent>(1, std::string("Stopped by user")));
    // The error itself is not reported, but the job must not look finished either: the abort is
    // the only thing heard, the facade stays started, the need for a job remains and no time of
    // success is recorded.
    EXPECT_EQ(heardNames(), Names{kTavexSyncEngineSyncAbortedNotification});
    EXPECT_TRUE(engine->isStarted());
    EXPECT_FALSE(engine->isSynchronizing());
    EXPECT_TRUE(engine->needsSynchronizing());
    EXPECT_FALSE(engine->lastSuccessfulSync());
}

TEST_F(SyncJobLifecycleTest, AMoveAndAConflictInTheirOrders) {
    // The files a job would have left on the device by the end of the move and of the conflict.
    // The old path of the move is left out, as it no longer exists then.
    writeText(files() + "/new.dorvo", "moved");
    writeText(files() + "/page.dorvo", "mine");
    writeText(files() + "/page-CONFLICT.dorvo", "mine");
    startWithoutJobs();
    // The old path gets a pending status first, so that the check after the move shows that the
    // finish cleared it.
    engine->setFileStatusWithPath(kTSESyncFileStatusCloudChange, std::string("/old.dorvo"), true);
    postBridge(kTavexSyncEngineBridgeItemStartedNotification, item("/old.dorvo", 0, kTSEJobActionMove));
    // This event names only the new path, yet the completed event below carries both files. The
    // facade therefore has to remember the old path from the started event, and a finish depends
    // on its start having come before.
    postBridge(kTavexSyncEngineBridgeItemFinishedNotification, item("/new.dorvo", 0, kTSEJobActionMove));
    // A move is reported inside the ordinary pair for the item: file started, move started, move
    // completed, file completed. A conflict, further down, has its own pair and no file started or
    // completed around it.
    EXPECT_EQ(heardNames(), (Names{kTavexSyncEngineSyncFileStartedNotification, kTavexSyncEngineSyncFileMoveStartedNotification,
                                   kTavexSyncEngineSyncFileMoveCompletedNotification,
                                   kTavexSyncEngineSyncFileCompletedNotification}));
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/new.dorvo")), kTSESyncFileStatusSynchronized);
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/old.dorvo")), kTSESyncFileStatusSynchronized);
    auto moved = std::dynamic_pointer_cast<TSESyncFileMoveEvent>(heardOf(kTavexSyncEngineSyncFileMoveCompletedNotification)[0].object);
    EXPECT_EQ(moved->file()->path(), "/old.dorvo");
    EXPECT_EQ(moved->movedFile()->path(), "/new.dorvo");

    forgetHeard();
    postBridge(kTavexSyncEngineBridgeItemStartedNotification, item("/page.dorvo", 0, kTSEJobActionConflictCopy));
    postBridge(kTavexSyncEngineBridgeItemFinishedNotification, item("/page-CONFLICT.dorvo", 0, kTSEJobActionConflictCopy));
    EXPECT_EQ(heardNames(), (Names{kTavexSyncEngineSyncFileConflictStartedNotification,
                                   kTavexSyncEngineSyncFileConflictCompletedNotification}));
    // After the conflict the two paths want opposite things: the original name waits for the
    // cloud's version to come down, and the copy, which holds the device's version, waits to go
    // up.
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/page.dorvo")), kTSESyncFileStatusCloudChange);
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/page-CONFLICT.dorvo")), kTSESyncFileStatusLocalChange);
}

// Both errors here come with code 1, so it is the message that decides whether an error is passed
// over or shown and held against the job.
TEST_F(SyncJobLifecycleTest, ItemErrorsByTheRules) {
    startWithoutJobs();
    // A device file gone before it could be opened: no error shown, the item still completes.
    postBridge(kTavexSyncEngineBridgeItemStartedNotification, item("/gone.dorvo", 1, kTSEJobActionCreate));
    // The file was never written by the test, which fits the message. The item is closed like a
    // successful one, so listeners that saw it start also see it end.
    postBridge(kTavexSyncEngineBridgeItemFinishedNotification,
               item("/gone.dorvo", 1, kTSEJobActionCreate, 1, std::string("cannot open file /gone.dorvo")));
    EXPECT_EQ(heardNames(), (Names{kTavexSyncEngineSyncFileStartedNotification, kTavexSyncEngineSyncFileCompletedNotification}));

    // A full quota is shown and fails the running job: the bridge is asked to stop it.
    forgetHeard();
    writeText(files() + "/big.dorvo", "big");
    postBridge(kTavexSyncEngineBridgeItemStartedNotification, item("/big.dorvo", 1, kTSEJobActionCreate));
    postBridge(kTavexSyncEngineBridgeItemFinishedNotification,
               item("/big.dorvo", 1, kTSEJobActionCreate, 1, std::string("Error uploading: exceeded quota")));
    // Even a failed item is completed, after its error, so each start heard here has its end.
    EXPECT_EQ(heardNames(), (Names{kTavexSyncEngineSyncFileStartedNotification, kTavexSyncEngineSyncFileErrorNotification,
                                   kTavexSyncEngineSyncFileCompletedNotification}));
    auto error = std::dynamic_pointer_cast<TSESyncFileErrorEvent>(heardOf(kTavexSyncEngineSyncFileErrorNotification)[0].object);
    // The code 1 that was posted becomes 30, read from "exceeded quota" in the message.
    EXPECT_EQ(error->error()->code(), 30);
    // The job has not ended yet: it is only marked as failing, and the need for a job stays so
    // that the upload is tried again.
    EXPECT_TRUE(engine->isFailing());
    EXPECT_TRUE(engine->needsSynchronizing());
}

TEST_F(SyncJobLifecycleTest, TheServerStateIsDeletedFromAnAnswerInPieces) {
    signIn();
    test_http::Answer pieces;
    // The cuts fall inside the key "gsdata" and before the end of the value "gs-42". Code that
    // parsed the pieces one by one, or took the first for the whole, would not find the id that
    // the second request needs.
    pieces.bodyPieces = {R"([{"id":"/api/v1/sync/directories/root","gs)", R"(data":"gs-)", R"(42"}])"};
    cloud.server().route("/api/v1/sync/directories", pieces);
    cloud.server().route("/api/collections/gs-42", test_http::Answer::text(200, ""));
    engine->deleteServerSyncCache();
    // The two requests run one after the other on the main loop: the id from the listing is part
    // of the address of the deletion. The notification marks the end of both.
    ns::RunLoop::main().runUntil([&] { return !heardOf(kTavexSyncEngineDeleteServerSyncCacheNotification).empty(); });
    auto requests = cloud.server().requests();
    // This has to stop the test when it fails, because size() - 2 below would wrap around with
    // fewer than two requests. Only the last two are looked at, so earlier ones do no harm.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2].target, "/api/v1/sync/directories?recursive=true");
    EXPECT_EQ(requests.back().method, "DELETE");
    EXPECT_EQ(requests.back().path(), "/api/collections/gs-42");
    EXPECT_EQ(requests.back().header("Authorization"), "Bearer token-1");
}

TEST_F(SyncJobLifecycleTest, ATokenIsSentAsItIs) {
    // The token holds "+", "/" and "=", which URL or form encoding would change. In the header
    // they must arrive as they are.
    signIn("user-1", "a+b/c=");
    // An empty listing is enough, as only the headers of the request matter here.
    cloud.server().route("/api/v1/sync/directories", test_http::Answer::text(200, "[]"));
    engine->deleteServerSyncCache();
    ns::RunLoop::main().runUntil([&] { return !cloud.server().requests().empty(); });
    EXPECT_EQ(cloud.server().requests().back().header("Authorization"), "Bearer a+b/c=");
}

// --- with the job thread ---

TEST_F(SyncJobTest, AStartedFacadeSynchronisesBothWays) {
    // Each side has one document the other lacks, and the device's lies in a folder that the cloud
    // does not have yet, so a single job must make a folder, upload and download.
    writeText(files() + "/Sketches/page.dorvo", "drawn on the device");
    cloud.putFile("/from cloud.dorvo", "drawn elsewhere");
    signIn();
    engine->start();
    // The job runs on its own thread, so nothing may be checked before its end has been heard.
    waitForJobsEnded(1);
    EXPECT_EQ(cloud.fileContent("/Sketches/page.dorvo"), "drawn on the device");
    EXPECT_EQ(readText(files() + "/from cloud.dorvo"), "drawn elsewhere");
    EXPECT_EQ(heardOf(kTavexSyncEngineSyncCompletedNotification).size(), 1u);
    EXPECT_TRUE(heardOf(kTavexSyncEngineErrorNotification).empty());
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/Sketches/page.dorvo")), kTSESyncFileStatusSynchronized);
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/from cloud.dorvo")), kTSESyncFileStatusSynchronized);
    EXPECT_TRUE(engine->lastSuccessfulSync());
    EXPECT_TRUE(engine->config().count("lastSuccessfulSync"));
    EXPECT_FALSE(engine->isSynchronizing());
    // The created notifications carry the files the items named.
    Names created;
    for (const auto& note : heardOf(kTavexSyncEngineSyncFileCreatedNotification)) {
        created.push_back(std::dynamic_pointer_cast<TSESyncFileEvent>(note.object)->file()->path());
    }
    // The order in which the job takes the items is not part of what is tested, so the paths are
    // sorted. The folder counts as an item of its own, and uploads and downloads are reported
    // alike, which makes three.
    std::sort(created.begin(), created.end());
    EXPECT_EQ(created, (Names{"/Sketches", "/Sketches/page.dorvo", "/from cloud.dorvo"}));
}

// The same rule as with the error posted by hand, but here the cloud double refuses the token and
// the error takes the whole way through the job thread.
TEST_F(SyncJobTest, ARefusedTokenStopsTheFacade) {
    writeText(files() + "/a.dorvo", "a");
    signIn("user-1", "token-old");
    engine->start();
    waitForJobsEnded(1);
    auto errors = heardOf(kTavexSyncEngineErrorNotification);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<TSESyncEngineErrorEvent>(errors[0].object)->error()->code(), 8)
        << std::dynamic_pointer_cast<TSESyncEngineErrorEvent>(errors[0].object)->description();
    EXPECT_FALSE(engine->isStarted());
    EXPECT_FALSE(cloud.fileContent("/a.dorvo"));
}

}  // namespace
}  // namespace tse::testing

namespace tse::testing {
namespace {

// Adds the event poller to the job thread, so that a change in the cloud leads to a job without
// the test asking for one. Tests here wait with runLoopUntil() and settle(), because blocking the
// main thread would also hold up the poller.
class SyncRoadTest : public SyncJobTest {
protected:
    void SetUp() override {
        SyncJobTest::SetUp();
        // Set before a test starts the engine, so that the poller it makes is of the type poller()
        // casts to.
        engine->setEventPollerMaker([](const std::string& token, const OptionalString& endpoint, int type) {
            return std::static_pointer_cast<TSEEventPoller>(TSESkyvaultEventPoller::make(token, endpoint, type));
        });
        engine->setPushNotificationType(kTSEPushNotificationTypeLongPolling);
    }
    void TearDown() override {
        if (engine->isStarted()) {
            engine->stop();
            // The stop does not wait for a running job. The fixture may be taken down only after
            // that job has ended, since its thread still works with what the fixture owns.
            runLoopUntil([&] { return !engine->isSynchronizing(); });
        }
        SyncJobTest::TearDown();
    }

    // The poller lives on the main loop and the jobs on their own thread: both go on until `done`.
    void runLoopUntil(const std::function<bool()>& done) {
        while (!done()) {
            // With nothing to do on the main loop this sleeps until a notification is heard, or
            // for 10 ms at most, as the poller can become ready without one. The lock is let go
            // before done() is called again, because conditions such as settle()'s take heardMutex
            // themselves.
            if (!ns::RunLoop::main().runOnce()) {
                std::unique_lock lock(heardMutex);
                heardChanged.wait_for(lock, std::chrono::milliseconds(10));
            }
        }
    }
    // Tests take this number before a change and then wait for a larger one, so that jobs from
    // earlier do not count.
    int ended() {
        std::lock_guard lock(heardMutex);
        return jobsEnded;
    }
    // Jobs run until none is running and none waits.
    void settle() {
        runLoopUntil([&] {
            std::lock_guard lock(heardMutex);
            // Equal counters alone would also hold in the gap between two jobs. The need for a job
            // shows that another one is about to follow, so it has to be gone too.
            return jobsStarted == jobsEnded && !engine->isSynchronizing() && !engine->needsSynchronizing();
        });
    }
    // Valid only once start() has made a poller, and the cast rests on the maker set in SetUp().
    TSESkyvaultEventPoller& poller() { return static_cast<TSESkyvaultEventPoller&>(*engine->eventPoller()); }
};

TEST_F(SyncRoadTest, CloudChangesComeDownAfterAPollAndEditsOnBothSidesMakeConflictCopies) {
    writeText(files() + "/one.dorvo", "one");
    writeText(files() + "/two.dorvo", "two");
    signIn();
    engine->start();
    settle();
    EXPECT_EQ(cloud.tree(), (std::map<std::string, std::string>{{"/one.dorvo", "one"}, {"/two.dorvo", "two"}}));
    // The event below is to answer a poll that is already open, so the test waits until one is.
    runLoopUntil([&] { return poller().isPolling(); });

    // Another client adds a page: its event answers the held poll and a job brings it down.
    const int before = ended();
    // The page is stored before the event is sent, so the job that the event brings about is sure
    // to find it.
    cloud.putFile("/three.dorvo", "three");
    cloud.notify(ns::Dictionary{{"event", "create"}});
    // settle() alone could return at once: until the event has come in, no job runs and none is
    // needed.
    runLoopUntil([&] { return ended() > before; });
    settle();
    EXPECT_EQ(readText(files() + "/three.dorvo"), "three");
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/three.dorvo")), kTSESyncFileStatusSynchronized);

    // Both sides edit the same page.
    writeText(files() + "/one.dorvo", "one here");
    cloud.putFile("/one.dorvo", "one there", 1'800'000'000);
    // The page was written straight to the disk, past the facade, so its status is set by hand. No
    // event is sent for the cloud's edit either, hence the request for a job on the next line.
    engine->setFileStatusWithPath(kTSESyncFileStatusLocalChange, std::string("/one.dorvo"), true);
    engine->setNeedsSynchronizing(true);
    settle();
    EXPECT_FALSE(heardOf(kTavexSyncEngineSyncFileConflictCompletedNotification).empty());
    // The cloud's version keeps the name. The device's version moves to the copy, which is then
    // uploaded, so both versions end up on both sides.
    EXPECT_EQ(readText(files() + "/one.dorvo"), "one there");
    EXPECT_EQ(readText(files() + "/one-CONFLICT.dorvo"), "one here");
    EXPECT_EQ(cloud.fileContent("/one-CONFLICT.dorvo"), "one here");
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/one.dorvo")), kTSESyncFileStatusSynchronized);
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/one-CONFLICT.dorvo")), kTSESyncFileStatusSynchronized);

    // A page deleted on the device goes from the cloud too.
    ns::FileManager::defaultManager()->removeItemAtPath(files() + "/two.dorvo");
    engine->setNeedsSynchronizing(true);
    settle();
    EXPECT_FALSE(cloud.fileContent("/two.dorvo"));
    EXPECT_TRUE(heardOf(kTavexSyncEngineErrorNotification).empty());
}

// A page renamed on the device moves in the cloud, and the facade hears the move start and finish.
TEST_F(SyncRoadTest, ARenamedPageMovesInTheCloudAndTheFacadeHearsTheMove) {
    writeText(files() + "/page.dorvo", "the page");
    signIn();
    engine->start();
    settle();
    const auto id = cloud.idOf("/page.dorvo");
    ASSERT_TRUE(id);
    forgetHeard();
    // Renamed on the disk without telling the facade, so the job has to recognise the move by
    // itself.
    ns::FileManager::defaultManager()->moveItemAtPath(files() + "/page.dorvo", files() + "/renamed.dorvo");
    engine->setNeedsSynchronizing(true);
    settle();
    EXPECT_EQ(cloud.tree(), (std::map<std::string, std::string>{{"/renamed.dorvo", "the page"}}));
    // The id is what proves a move: an upload under the new name with a deletion of the old one
    // would give the same tree but a new id.
    EXPECT_EQ(cloud.idOf("/renamed.dorvo"), id);
    const auto started = heardOf(kTavexSyncEngineSyncFileMoveStartedNotification);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<TSESyncFileMoveEvent>(started[0].object)->file()->path(), "/page.dorvo");
    const auto completed = heardOf(kTavexSyncEngineSyncFileMoveCompletedNotification);
    ASSERT_EQ(completed.size(), 1u);
    const auto move = std::dynamic_pointer_cast<TSESyncFileMoveEvent>(completed[0].object);
    EXPECT_EQ(move->file()->path(), "/page.dorvo");
    ASSERT_TRUE(move->movedFile());
    EXPECT_EQ(move->movedFile()->path(), "/renamed.dorvo");
    EXPECT_EQ(engine->getFileStatusWithPath(std::string("/renamed.dorvo")), kTSESyncFileStatusSynchronized);
    EXPECT_TRUE(heardOf(kTavexSyncEngineErrorNotification).empty());
    // A move must not also be reported as one file deleted and another created.
    EXPECT_TRUE(heardOf(kTavexSyncEngineSyncFileCreatedNotification).empty());
    EXPECT_TRUE(heardOf(kTavexSyncEngineSyncFileDeletedNotification).empty());
}

}  // namespace
}  // namespace tse::testing
