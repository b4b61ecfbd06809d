#pragma once
// A theme sync engine that only counts the synchronisations asked of it; installed for the life of
// the object.

#include <memory>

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

    int syncRequests = 0;
};
