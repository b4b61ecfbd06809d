#pragma once
// The colour-theme sync engine as the page model, the shell and the theme commands use it: the one
// process-wide engine, asked for a synchronisation after a theme changed or a page was opened, started at
// launch and paused with the application. The application's start-up installs the real engine
// (tintra_theme_sync_engine.h) in the slot; until then the slot holds an engine that does nothing.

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
    // Starts a theme synchronisation now, replacing one under way. Main thread.
    virtual void performSync() {}
    // The next throttled request synchronises at once (asked while signed out or offline).
    virtual void clearLastSyncDate() {}
    // Prepares the engine for an environment (1 is production) without synchronising.
    virtual void initiateForEnvironment(int environment) {}
    // Pause and resume the engine with the application.
    virtual void suspendApplication() {}
    virtual void resumeApplication() {}
};
