/*
 * Stands in for the shared TintraSyncEngine and turns each overridden call into a count, or a list
 * entry for environments, without calling the base class, so no sync starts from them. A test
 * reads the results through the pointer from install() and calls uninstall() to clear the
 * instance.
 */
#pragma once
// A theme sync engine that only records what is asked of it; installed for the life of
// the object.

#include <memory>
#include <vector>

#include "app/Classes/model/tintra_sync_engine.h"

class RecordingTintraSyncEngine : public TintraSyncEngine {
public:
    static std::shared_ptr<RecordingTintraSyncEngine> install() {
        auto engine = std::make_shared<RecordingTintraSyncEngine>();
        TintraSyncEngine::setInstance(engine);
        return engine;
    }
    static void uninstall() { TintraSyncEngine::setInstance(nullptr); }

    void performSyncAfterDuration() override { ++syncRequests; }
    void performSync() override { ++immediateSyncRequests; }
    void clearLastSyncDate() override { ++lastSyncDateClears; }
    void initiateForEnvironment(int environment) override { environments.push_back(environment); }
    void suspendApplication() override { ++suspensions; }
    void resumeApplication() override { ++resumptions; }

    int syncRequests = 0;  // throttled
    int immediateSyncRequests = 0;
    int lastSyncDateClears = 0;
    // Keeps repeats, in call order.
    std::vector<int> environments;
    int suspensions = 0;
    int resumptions = 0;
};
