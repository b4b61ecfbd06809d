#pragma once
// The commands behind the platform's application events: saving the open page when the application
// stops being active, saving and suspending the models in the background, resuming them, and freeing
// undo memory on a memory warning.

#include <memory>

#include "app/Classes/control/commands/any_command.h"

class SavePageTask;

class ActivateApplicationCommand : public AnyCommand {
public:
    // Resumes the stylus layer.
    static void perform();
};

class PrepareSuspendApplicationCommand : public AnyCommand {
public:
    // Saves the open page without closing it (unless a save is still pending), a merge awaiting
    // confirmation rolled back first, then suspends the stylus layer. Queued when async, the save is
    // not cancelled by the suspension; otherwise it runs to its end at once.
    static void performAsync(bool async);
    // The outcome of the pending save, either way: the next resignation may save again.
    static void result(const ns::Variant& object);
    // The save started last and not yet answered; none when none is pending.
    static std::shared_ptr<SavePageTask> pendingSave();
};

class SuspendApplicationCommand : public AnyCommand {
public:
    // Once the main task queue is empty: saves the Model and suspends the framework model and the theme
    // sync engine.
    static void performAsync(bool async);
};

class ResumeApplicationCommand : public AnyCommand {
public:
    // Drops a suspension still waiting for the queue, then resumes the models and re-reads the settings.
    static void perform();
};

class ExitApplicationCommand : public AnyCommand {
public:
    // Nothing: the saves made on resigning active and entering the background are all there is.
    static void perform() {}
};

class MemoryWarningCommand : public AnyCommand {
public:
    // Frees undo memory of the open page; nothing without one.
    static void perform();
};
