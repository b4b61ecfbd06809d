#pragma once
// The synchronised file system on its real facade, with a thread of the test's own in the engine's job
// thread's place: it posts the engine's notifications while the main thread serves the run loop.

#include <atomic>
#include <thread>

#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "framework/Classes/model/tests/kpx_sync_fixture.h"
#include "platform/foundation/notification_center.h"
#include "sync/tse_constants.h"
#include "sync/tse_sync_engine_events.h"
#include "sync/tse_sync_file_events.h"

namespace kpx::testing {

class SyncEngineEventsTest : public SyncFileSystemTest {
protected:
    // Posts from the job thread and returns once that post has returned.
    static void postFromJobThread(const std::string& name, const ns::ObjectPtr& object = nullptr) {
        std::atomic<bool> done{false};
        std::thread job([&] {
            ns::NotificationCenter::defaultCenter()->post(name, object);
            done = true;
            ns::RunLoop::main().wakeUp();
        });
        runMainLoopUntil([&] { return done.load(); });
        job.join();
    }

    static tse::TSESyncFilePtr item(const std::string& path) { return tse::TSESyncFile::create(path); }

    // The engine's view of an item as a job item starts: its status and the side it is coming from.
    void startItem(const std::string& path, int status, int activity) {
        engine->setFileStatusWithPath(status, path, false);
        engine->setFileActivityWithFile(activity, item(path).get());
        postFromJobThread(tse::kTavexSyncEngineSyncFileStartedNotification, item(path));
    }

    void postError(long code, bool perFile = false) {
        if (perFile) {
            postFromJobThread(tse::kTavexSyncEngineSyncFileErrorNotification,
                              std::make_shared<tse::TSESyncFileErrorEvent>(item("/x.dorvo"), int(code), "failed"));
        } else {
            postFromJobThread(tse::kTavexSyncEngineErrorNotification,
                              std::make_shared<tse::TSESyncEngineErrorEvent>(int(code), "failed"));
        }
    }
};

}  // namespace kpx::testing
