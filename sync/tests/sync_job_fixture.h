#pragma once
// A facade with the job thread's bridge, pointed at the cloud double, and a record of the facade's
// notifications with a way to wait for a job's end.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/synckit/file_sys_lib.h"
#include "platform/synckit/kit_log.h"
#include "sync/tests/sync_fixture.h"
#include "sync/tests/tavex_fixture.h"
#include "sync/tse_sync_engine_bridge.h"

namespace tse::testing {

struct HeardNote {
    std::string name;
    ns::ObjectPtr object;
};

class SyncJobTest : public SyncTest {
protected:
    // Created with the same token that signIn() uses by default, so a plain signIn() matches this
    // server.
    test_services::CloudStorageDouble cloud{"token-1"};
    std::shared_ptr<TSEJobThreadBridge> bridge;

    void SetUp() override {
        SyncTest::SetUp();
        resetTavexCache();
        pointBundleAtCloud(cloud, kClientSecret);
        RegisterTavexFS();
        network->set(net::NetworkStatus::ReachableViaWiFi);
        initialise();
        bridge = std::make_shared<TSEJobThreadBridge>();
        engine->setSyncEngineBridge(bridge);
        engine->setServerEndpoint("127.0.0.1:" + std::to_string(cloud.server().port()));
        engine->setConflictResolutionSuffix(std::string("-CONFLICT"));
        for (const char* name : kHeardNames) {
            // The name is captured by value because the loop variable changes, and the pointer
            // stays valid because the names have static storage. The callback also captures the
            // fixture, so the tokens are cleared in TearDown.
            observers.push_back(ns::NotificationCenter::defaultCenter()->addObserver(
                name, nullptr, [this, name](const ns::Notification& note) { hear(name, note.object()); }));
        }
    }

    void TearDown() override {
        // A job still running ends before the facade goes.
        if (engine->isSynchronizing()) engine->abort();
        // Needs both conditions: the end notification can be heard while the job thread is still
        // finishing, and the objects it uses are released just below.
        waitUntil([this] {
            std::lock_guard lock(heardMutex);
            return jobsStarted <= jobsEnded && !TSEJobThreadRunning();
        });
        observers.clear();
        engine->setSyncEngineBridge(nullptr);
        bridge.reset();
        synckit::FileSysLib::Unregister("tsvf");
        resetTavexCache();
        ns::Bundle::setMain(nullptr);
        // Comes last because the base class drops `engine`, which the steps above still use.
        SyncTest::TearDown();
    }

    void signIn(const std::string& user = "user-1", const std::string& token = "token-1") {
        engine->setUserId(user);
        engine->setAccessToken(token);
    }

    // Waits (a generous bound keeps a broken test from hanging the suite) until `done`.
    void waitUntil(const std::function<bool()>& done) {
        std::unique_lock lock(heardMutex);
        // The lock is released while `done` runs, because the conditions used here lock heardMutex
        // themselves and std::mutex cannot be locked twice by one thread. For the same reason a
        // caller must not hold heardMutex. Reaching the time limit is not reported, so a test has
        // to check the outcome afterwards.
        heardChanged.wait_for(lock, std::chrono::seconds(120), [&] {
            lock.unlock();
            const bool ok = done();
            lock.lock();
            return ok;
        });
    }
    // Waits until `count` jobs have ended (completed or aborted).
    void waitForJobsEnded(int count) {
        // The count runs from the start of the test, not from this call: to wait for a second job,
        // pass 2.
        waitUntil([&] {
            std::lock_guard lock(heardMutex);
            return jobsEnded >= count;
        });
    }

    std::vector<std::string> heardNames() {
        std::lock_guard lock(heardMutex);
        std::vector<std::string> names;
        for (const auto& note : heard) names.push_back(note.name);
        return names;
    }
    std::vector<HeardNote> heardOf(const std::string& name) {
        // Returns a copy made under the lock, so the caller can examine it while more
        // notifications arrive.
        std::lock_guard lock(heardMutex);
        std::vector<HeardNote> found;
        for (const auto& note : heard) {
            if (note.name == name) found.push_back(note);
        }
        return found;
    }
    void forgetHeard() {
        std::lock_guard lock(heardMutex);
        // Clears just the record. The job counters go on, so the counts given to
        // waitForJobsEnded() stay cumulative.
        heard.clear();
    }

    // Just the names in this list are observed. The sync started, completed and aborted entries
    // also drive the job counters, so without them the waits would not see a job begin or end.
    static constexpr const char* kHeardNames[] = {
        kTavexSyncEngineStartedNotification,          kTavexSyncEngineStoppedNotification,
        kTavexSyncEngineErrorNotification,            kTavexSyncEngineSyncStartedNotification,
        kTavexSyncEngineSyncProgressNotification,     kTavexSyncEngineSyncCompletedNotification,
        kTavexSyncEngineSyncAbortedNotification,      kTavexSyncEngineSyncFileStartedNotification,
        kTavexSyncEngineSyncFileCreatedNotification,  kTavexSyncEngineSyncFileUpdatedNotification,
        kTavexSyncEngineSyncFileDeletedNotification,  kTavexSyncEngineSyncFileCompletedNotification,
        kTavexSyncEngineSyncFileErrorNotification,    kTavexSyncEngineSyncFileConflictStartedNotification,
        kTavexSyncEngineSyncFileConflictCompletedNotification, kTavexSyncEngineSyncFileMoveStartedNotification,
        kTavexSyncEngineSyncFileMoveCompletedNotification,     kTavexSyncEngineDeleteServerSyncCacheNotification,
    };

    std::mutex heardMutex;
    std::condition_variable heardChanged;
    std::vector<HeardNote> heard;
    int jobsStarted = 0;
    int jobsEnded = 0;
    std::vector<ns::ObserverToken> observers;

private:
    void hear(const char* name, const ns::ObjectPtr& object) {
        {
            std::lock_guard lock(heardMutex);
            heard.push_back({name, object});
            // Made a string so that the comparisons below look at the characters and not at
            // pointer addresses.
            const std::string text = name;
            if (text == kTavexSyncEngineSyncStartedNotification) ++jobsStarted;
            // An aborted job counts as ended just like a completed one, so a wait finishes either
            // way.
            if (text == kTavexSyncEngineSyncCompletedNotification || text == kTavexSyncEngineSyncAbortedNotification) {
                ++jobsEnded;
            }
        }
        // Called after the lock is released, so a woken waiter can take the mutex at once.
        heardChanged.notify_all();
    }
};

}  // namespace tse::testing
