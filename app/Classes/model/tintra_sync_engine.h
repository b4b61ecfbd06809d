#pragma once
// The colour-theme sync engine as the page model and the shell use it: the one process-wide engine,
// asked for a throttled synchronisation after a page was opened, started at launch and paused with the
// application. The theme service installs its engine in the
// slot when it starts; until then the slot holds an engine that does nothing.

#include <memory>

class TintraSyncEngine {
public:
    virtual ~TintraSyncEngine() = default;

    // The installed engine, or the one that does nothing.
    static std::shared_ptr<TintraSyncEngine> instance();
    // Null empties the slot again.
    static void setInstance(std::shared_ptr<TintraSyncEngine> engine);

    // Starts a theme synchronisation unless one is under way or the last one ended less than two
    // minutes ago. Main thread.
    virtual void performSyncAfterDuration() {}
    // Prepares the engine for an environment (1 is production) without synchronising.
    virtual void initiateForEnvironment(int environment) {}
    // Pause and resume the engine with the application.
    virtual void suspendApplication() {}
    virtual void resumeApplication() {}
};
