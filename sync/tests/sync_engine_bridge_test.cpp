// The engine bridge: the start record's texts, one job thread at a time, the callbacks as bridge
// notifications, secrets kept out of the parameter lines, and the background task.

#include <gtest/gtest.h>

#include "platform/uikit/application.h"
#include "sync/tests/sync_job_fixture.h"
#include "sync/tse_sync_engine_events.h"
#include "sync/tse_sync_file_events.h"

namespace tse::testing {
namespace {

// Entries are split at commas. Spaces and tabs after a comma are dropped, but a space before one
// stays part of the entry, so "*.png ," gives "*.png " with its blank. An empty text and an absent
// one both turn into a null pointer. Any other text becomes a new char array that the caller owns,
// hence the array form of unique_ptr.
TEST(TSEStartArgs, FiltersBecomeLinesAndEmptyTextsNull) {
    EXPECT_EQ(TSEFilterLines("a,  b"), "a\nb");
    EXPECT_EQ(TSEFilterLines("*.dorvo,*.png ,\t*.jpg"), "*.dorvo\n*.png \n*.jpg");
    EXPECT_EQ(unmarshallString(std::string()), nullptr);
    EXPECT_EQ(unmarshallString(std::nullopt), nullptr);
    std::unique_ptr<char[]> copy(unmarshallString(std::string("proxy.local")));
    EXPECT_STREQ(copy.get(), "proxy.local");
}

// Works with two locks, because notifications may arrive on the job's thread while the test reads
// on its own: bridgeMutex guards bridgeHeard, gateMutex guards the two flags of the gate.
class BridgeTest : public SyncJobTest {
protected:
    // Notifications the bridge posted, by name.
    std::vector<ns::ObjectPtr> posted(const char* name) {
        // The matches are copied out under the lock, so the returned list stays steady even if the
        // job thread posts more afterwards.
        std::lock_guard lock(bridgeMutex);
        std::vector<ns::ObjectPtr> found;
        for (const auto& [heardName, object] : bridgeHeard) {
            if (heardName == name) found.push_back(object);
        }
        return found;
    }
    // The observer keeps the bare name pointer, so the text has to outlive it, as the notification
    // constants do. Several names can be listened to at once; bridgeHeard then holds them mixed,
    // in the order they were posted.
    void listen(const char* name) {
        observers.push_back(ns::NotificationCenter::defaultCenter()->addObserver(
            name, nullptr, [this, name](const ns::Notification& note) {
                std::lock_guard lock(bridgeMutex);
                bridgeHeard.emplace_back(name, note.object());
            }));
    }

    // The token and the proxy password are distinctive texts that can be searched for in the log.
    // The proxy host is left unset, which the log shows as "(null)".
    TSEJobSettings settings() {
        TSEJobSettings settings;
        settings.serverEndpoint = "127.0.0.1:" + std::to_string(cloud.server().port());
        settings.tmpDir = root + "/tmp";
        settings.filesDir = files();
        settings.certFile = engine->certFile();
        settings.accessToken = "token-1";
        settings.proxyPassword = "proxy-secret";
        settings.conflictResolutionSuffix = "-CONFLICT";
        return settings;
    }

    // A job started through the bridge whose thread waits in its first progress report until released.
    // The facade is started offline, so it runs no job of its own.
    void startHeldJob() {
        network->set(net::NotReachable);
        signIn();
        engine->start();
        // Registered before the job starts. Otherwise the first progress report could pass before
        // anyone is there to hold it.
        observers.push_back(ns::NotificationCenter::defaultCenter()->addObserver(
            kTavexSyncEngineBridgeJobProgressNotification, nullptr, [this](const ns::Notification&) {
                std::unique_lock lock(gateMutex);
                reached = true;
                gate.notify_all();
                // Waits on the flag and not just on a signal, so progress reports that come after
                // the release run straight through. Waiting gives up gateMutex, which lets the
                // test thread set the flag.
                gate.wait(lock, [&] { return released; });
            }));
        bridge->startJob(settings());
        // Returns once the job thread is known to be inside the observer, so callers can count on
        // a running job without any timing. The job must report progress at least once for this to
        // end.
        std::unique_lock lock(gateMutex);
        gate.wait(lock, [&] { return reached; });
    }
    void releaseJob() {
        {
            // The flag changes under the lock, so the job thread cannot check it, miss the signal
            // and then sleep on. The inner block gives the lock back before the wake-up.
            std::lock_guard lock(gateMutex);
            released = true;
        }
        gate.notify_all();
        // Waits for the thread to be gone, since it still uses the gate and other members of this
        // fixture until it ends.
        waitUntil([] { return !TSEJobThreadRunning(); });
    }

    std::mutex bridgeMutex;
    std::vector<std::pair<std::string, ns::ObjectPtr>> bridgeHeard;
    std::mutex gateMutex;
    std::condition_variable gate;
    // The job thread sets reached and the test sets released. Neither is set back, so a test can
    // hold one job.
    bool reached = false, released = false;
};

TEST_F(BridgeTest, TheChangedFilesListNeedsEachNewline) {
    listen(kTavexSyncEngineBridgeListChangedFilesNotification);
    // Four calls give two lists. A path counts once its newline is read, so "/d.dorvo\n/e.dorvo"
    // yields "/d.dorvo" alone although the count says 2. A count of 0 or a null text posts
    // nothing.
    CB_ListChangedFiles("/a.dorvo\n/b/c.dorvo\n", 2);
    CB_ListChangedFiles("/d.dorvo\n/e.dorvo", 2);
    CB_ListChangedFiles("/f.dorvo\n", 0);
    CB_ListChangedFiles(nullptr, 3);
    auto lists = posted(kTavexSyncEngineBridgeListChangedFilesNotification);
    ASSERT_EQ(lists.size(), 2u);
    using Paths = std::vector<std::string>;
    EXPECT_EQ(std::dynamic_pointer_cast<TSESyncEngineBridgeItemListEvent>(lists[0])->files(), (Paths{"/a.dorvo", "/b/c.dorvo"}));
    EXPECT_EQ(std::dynamic_pointer_cast<TSESyncEngineBridgeItemListEvent>(lists[1])->files(), Paths{"/d.dorvo"});
}

TEST_F(BridgeTest, ItemCallbacksBecomeItemEvents) {
    listen(kTavexSyncEngineBridgeItemFinishedNotification);
    listen(kTavexSyncEngineBridgeItemProgressNotification);
    // With code 0 the text is dropped and the error carries no description; with code 1 the same
    // argument becomes the localized description.
    CB_ItemFinished(SLJobSideCloud, SLItemActionUpdate, "/a.dorvo", 0, "all went well");
    CB_ItemFinished(SLJobSideLocal, SLItemActionCreate, "/b.dorvo", 1, "cannot open file /b.dorvo");
    // 5 << 30 is 5368709120, more than 32 bits can hold; cut to 32 bits it would be 1073741824.
    // Using one byte less for the completed part also shows that neither number is rounded.
    const std::uint64_t big = std::uint64_t(5) << 30;
    CB_ItemProgress(big - 1, big, "/big.dorvo");
    auto finished = posted(kTavexSyncEngineBridgeItemFinishedNotification);
    ASSERT_EQ(finished.size(), 2u);
    auto ok = std::dynamic_pointer_cast<TSESyncEngineBridgeItemEvent>(finished[0]);
    EXPECT_EQ(ok->file()->path(), "/a.dorvo");
    EXPECT_EQ(ok->side(), 1);
    EXPECT_EQ(ok->action(), 2);
    EXPECT_EQ(ok->error()->code(), 0);
    EXPECT_EQ(ok->error()->userInfo().count(ns::NSLocalizedDescriptionKey), 0u);
    auto failed = std::dynamic_pointer_cast<TSESyncEngineBridgeItemEvent>(finished[1]);
    EXPECT_EQ(failed->error()->code(), 1);
    EXPECT_EQ(failed->error()->localizedDescription(), "cannot open file /b.dorvo");
    auto progress = std::dynamic_pointer_cast<TSESyncFileProgressEvent>(posted(kTavexSyncEngineBridgeItemProgressNotification).at(0));
    EXPECT_EQ(progress->bytesCompleted(), std::int64_t(big - 1));
    EXPECT_EQ(progress->bytesTotal(), std::int64_t(big));
}

TEST_F(BridgeTest, OneJobThreadAtATimeAndNoSecretInTheParameterLines) {
    listen(kTavexSyncEngineBridgeJobStartedNotification);
    engine->setDebug(true);
    startHeldJob();
    EXPECT_TRUE(TSEJobThreadRunning());
    // The first job is still held here, so this start has to be turned down quietly: nothing is
    // raised and no second started notification appears.
    bridge->startJob(settings());
    EXPECT_EQ(posted(kTavexSyncEngineBridgeJobStartedNotification).size(), 1u);
    releaseJob();
    EXPECT_TRUE(logged("accessToken: ********"));
    EXPECT_TRUE(logged("proxyPassword: ********"));
    EXPECT_TRUE(logged("proxyHost: (null)"));
    // The job thread is gone by now. The whole log is searched, not just the masked lines, so a
    // secret that slipped into some other message would be found too.
    std::lock_guard lock(logMutex);
    for (const auto& line : log) {
        EXPECT_EQ(line.find("token-1"), std::string::npos) << line;
        EXPECT_EQ(line.find("proxy-secret"), std::string::npos) << line;
    }
}

TEST_F(BridgeTest, TheBackgroundHoldsOneTaskWhileAJobRuns) {
    // The application object is shared by the whole process, so it is reset at both ends to keep
    // task counts from leaking between tests.
    ui::Application::resetForTesting();
    auto application = ui::Application::sharedApplication();
    auto enterBackground = [] { ns::NotificationCenter::defaultCenter()->post(ui::ApplicationDidEnterBackgroundNotification); };
    // Without a running job, going to the background takes no task.
    enterBackground();
    EXPECT_EQ(application->backgroundTaskCount(), 0u);
    startHeldJob();
    // Posted twice on purpose: a second notice during the same job must not stack another task on
    // the first.
    enterBackground();
    enterBackground();
    EXPECT_EQ(application->backgroundTaskCount(), 1u);
    releaseJob();
    // The main run loop has to turn before the task count can be relied on to be back at zero; the
    // end of the job thread alone is not taken as proof.
    ns::RunLoop::main().runUntil([&] { return application->backgroundTaskCount() == 0; });
    EXPECT_EQ(application->backgroundTaskCount(), 0u);
    ui::Application::resetForTesting();
}

// An endpoint alone is not enough. The refusal comes as an exception before any job thread exists,
// so there is nothing to wait for afterwards.
TEST_F(BridgeTest, MissingSettingsRefuseTheStart) {
    TSEJobSettings settings;
    settings.serverEndpoint = "127.0.0.1";
    EXPECT_EQ(raised([&] { bridge->startJob(settings); }), Raised("Argument Error", "Missing required arguments to start."));
    EXPECT_FALSE(TSEJobThreadRunning());
}

}  // namespace
}  // namespace tse::testing
