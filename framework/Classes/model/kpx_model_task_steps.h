#pragma once
// The steps of a model task. A step calls one method of its task on the main thread, at most once
// however it is reached: on a later run-loop pass (scheduled), at once (executed by a task that runs
// to completion), or after a background operation has finished (thread step).
//
// A step holds its task weakly: a step whose task is gone does nothing when it fires. A pending
// run-loop request holds its step.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"
#include "platform/foundation/operation_queue.h"

class KPXModelTask;

// A method of a task, called with no argument.
using KPXModelTaskMethod = std::function<void(KPXModelTask&)>;

class IKPXModelTaskStep : public ns::Object {
public:
    enum State : std::int32_t { kNew = 0, kScheduled = 1, kInvoked = 3 };

    // Arranges for the step to run later (only from the new state).
    virtual void schedule() = 0;
    // Runs the step now on the calling thread, waiting as needed.
    virtual void execute() = 0;
    virtual void cancel() = 0;

    std::int32_t state() const { return state_; }
    // Calls the task's method unless it already ran; nothing when the task is gone.
    void invokeTaskStep();

protected:
    IKPXModelTaskStep(const std::shared_ptr<KPXModelTask>& task, KPXModelTaskMethod method);
    void setState(std::int32_t state) { state_ = state; }

private:
    std::int32_t state_ = kNew;
    std::weak_ptr<KPXModelTask> task_;
    KPXModelTaskMethod method_;
};

class KPXSimpleModelTaskStep : public IKPXModelTaskStep {
public:
    static std::shared_ptr<KPXSimpleModelTaskStep> simpleModelTaskStep(const std::shared_ptr<KPXModelTask>& task,
                                                                       KPXModelTaskMethod method);
    KPXSimpleModelTaskStep(const std::shared_ptr<KPXModelTask>& task, KPXModelTaskMethod method);

    // Runs the step on a later pass of the main run loop.
    void schedule() override;
    // Withdraws a pending run-loop request, then runs the step.
    void execute() override;
    void cancel() override {}
};

class KPXThreadModelTaskStep : public IKPXModelTaskStep {
public:
    static std::shared_ptr<KPXThreadModelTaskStep> threadModelTaskStep(const std::shared_ptr<KPXModelTask>& task,
                                                                       KPXModelTaskMethod method,
                                                                       std::shared_ptr<ns::Operation> op);
    KPXThreadModelTaskStep(const std::shared_ptr<KPXModelTask>& task, KPXModelTaskMethod method,
                           std::shared_ptr<ns::Operation> op);

    // Queues the operation on the tasks' operation queue; the step runs on the main thread once the
    // operation has finished.
    void schedule() override;
    // Queues the operation when not yet done, waits for it to finish, then runs the step. Waiting on
    // the main thread keeps running the calls posted to the main run loop, so an operation that waits
    // for a main-thread call meanwhile still finishes.
    void execute() override;
    // Cancels the operation; the step still runs once it has finished.
    void cancel() override;

    const std::shared_ptr<ns::Operation>& operation() const { return op_; }

private:
    void operationDidFinish();

    std::shared_ptr<ns::Operation> op_;
    std::mutex observationMutex_;  // the observation ends on the operation's thread
    ns::ObserverToken finishObservation_;
};
