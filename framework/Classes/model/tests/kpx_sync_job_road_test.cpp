// The synchronised file system over a started facade that runs real jobs against the cloud double: a
// document goes up, another comes down, and the file system shows them synchronised and listed.

#include <gtest/gtest.h>

#include <condition_variable>

#include "framework/Classes/model/tests/kpx_sync_fixture.h"
#include "platform/synckit/file_sys_lib.h"
#include "sync/tests/tavex_fixture.h"
#include "sync/tse_sync_engine_bridge.h"

namespace kpx::testing {
namespace {

class SyncJobRoadTest : public SyncFileSystemTest {
protected:
    test_services::CloudStorageDouble cloud{"token-1"};

    void SetUp() override {
        SyncFileSystemTest::SetUp();
        // The cache is emptied here as well as in TearDown, so state left by an earlier test
        // cannot reach this one.
        tse::testing::resetTavexCache();
        tse::testing::pointBundleAtCloud(cloud, tse::testing::kClientSecret);
        tse::RegisterTavexFS();
        network->set(net::ReachableViaWiFi);
        engine->loadNetworkState();
        engine->setSyncEngineBridge(std::make_shared<tse::TSEJobThreadBridge>());
        engine->setServerEndpoint("127.0.0.1:" + std::to_string(cloud.server().port()));
        engine->setPushNotificationType(tse::kTSEPushNotificationTypeDisabled);
        // The callback changes the counter under the mutex, and its wake-up cuts short a wait in
        // runUntil.
        observer = ns::NotificationCenter::defaultCenter()->addObserver(
            tse::kTavexSyncEngineSyncCompletedNotification, nullptr, [this](const ns::Notification&) {
                std::lock_guard lock(mutex);
                ++completed;
                changed.notify_all();
            });
    }
    void TearDown() override {
        // Jobs must have ended before the engine is stopped and its bridge, file system and bundle
        // are taken away, since a running job may still use them.
        runUntil([&] { return !tse::TSEJobThreadRunning() && !engine->isSynchronizing(); });
        // The callback captures this fixture, so its token is given up before the members it
        // touches are destroyed.
        observer = {};
        if (engine->isStarted()) engine->setIsStarted(false);
        engine->setSyncEngineBridge(nullptr);
        synckit::FileSysLib::Unregister("tsvf");
        tse::testing::resetTavexCache();
        ns::Bundle::setMain(nullptr);
        SyncFileSystemTest::TearDown();
    }

    // The file system hands the engine's events to the main thread and waits there: the loop runs.
    void runUntil(const std::function<bool()>& done) {
        // The condition is called without the mutex held, so one that reads the counter takes the
        // lock itself. When the loop has nothing to run, the wait ends after at most 10 ms,
        // because conditions such as an expired token do not signal the variable.
        while (!done()) {
            if (!ns::RunLoop::main().runOnce()) {
                std::unique_lock lock(mutex);
                changed.wait_for(lock, std::chrono::milliseconds(10));
            }
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    int completed = 0;
    ns::ObserverToken observer;
};

// One document starts only in the local tree and the other only in the cloud, so a single run has
// to move data in both directions.
TEST_F(SyncJobRoadTest, DocumentsSynchroniseBothWaysAndShowSynchronised) {
    placeDocument("/mine.dorvo", "drawn here");
    cloud.putFile("/theirs.dorvo", "drawn there");
    engine->setUserId(std::string("user-1"));
    engine->setAccessToken(std::string("token-1"));
    engine->start();
    runUntil([&] {
        std::lock_guard lock(mutex);
        return completed > 0;
    });
    // The completion notice alone does not show that the engine is idle, so the test also waits
    // for that and then drains what is queued for the main thread.
    runUntil([&] { return !engine->isSynchronizing(); });
    drain();
    EXPECT_TRUE(cloud.fileContent("/mine.dorvo"));
    EXPECT_EQ(readText(tree("/theirs.dorvo")), "drawn there");
    auto paths = system->filePathsAtPath(std::string("/"), nullptr);
    ASSERT_TRUE(paths);
    EXPECT_NE(std::find(paths->begin(), paths->end(), "/theirs.dorvo"), paths->end());
    EXPECT_TRUE(file("/theirs.dorvo")->isSynchronized());
    EXPECT_TRUE(file("/mine.dorvo")->isSynchronized());
    EXPECT_FALSE(system->isSynchronizing());
    EXPECT_EQ(system->synchronizationErrorCode(), 0);
}

}  // namespace
}  // namespace kpx::testing

namespace kpx::testing {
namespace {

// The cloud now accepts token-2 while the engine still presents token-1. The refusal shows in the
// expiry flag and the stopped engine, not in the error code, which stays 0, and the document is
// not uploaded.
TEST_F(SyncJobRoadTest, ARefusedTokenStopsTheFacadeAndMarksTheTokenExpired) {
    placeDocument("/mine.dorvo", "drawn here");
    cloud.setToken("token-2");
    engine->setUserId(std::string("user-1"));
    engine->setAccessToken(std::string("token-1"));
    engine->start();
    runUntil([&] { return system->didTokenExpire(); });
    drain();
    EXPECT_FALSE(engine->isStarted());
    EXPECT_EQ(system->synchronizationErrorCode(), 0);
    EXPECT_FALSE(cloud.fileContent("/mine.dorvo"));
}

}  // namespace
}  // namespace kpx::testing
