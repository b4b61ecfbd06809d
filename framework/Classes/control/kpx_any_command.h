#pragma once
// The base of every command. Commands are classes with static member functions only: they keep no
// state and are never made. A short command does its work at once; a long one makes a model task and
// wires it like this:
//   1. check the inputs; with nothing to do, return without a task and without calling any responder;
//   2. wrap the caller's responder with errorResponder();
//   3. make the task with the inputs and the wrapped responder;
//   4. async: a task that must survive a suspension first gets setCancelOnSuspend(false); then
//      KPXModelTaskQueue::mainQueue()->scheduleTask(task) (its first step runs on a later run-loop
//      pass, after the tasks ahead of it have finished);
//   5. not async: task->runToCompletion(), so the outcome has reached the responder on return;
//   6. return the task when callers may want to cancel or observe it.

#include <memory>

#include "framework/Classes/control/kpx_command_responder.h"
#include "platform/foundation/error.h"

class KPXAnyCommand {
public:
    KPXAnyCommand() = delete;

    // A chain whose first responder is the caller's (may be null) and whose second is the shared
    // error responder: the caller sees every outcome first, and a fault is shown after that.
    static std::shared_ptr<KPXChainingCommandResponder> errorResponder(std::shared_ptr<KPXCommandResponder> responder);
    // Shows the error through the installed error presenter, if any.
    static void presentError(const ns::ErrorPtr& error);
};
