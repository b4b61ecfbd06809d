#pragma once
// A model task: long work that changes the model (opening, saving or migrating a page, duplicating
// files, filling a region...), written as a chain of steps. Every step is a method of the task that
// runs on the main thread; a step may first wait for a background operation, so heavy work runs off
// the main thread while the model is changed on it.
//
// A task is either scheduled on a serial task queue (KPXModelTaskQueue), where each step runs on a
// later pass of the main run loop, or run to completion, where all steps run one after another on
// the calling thread before the call returns.
//
// How a task class is written:
// - a class factory takes the inputs and a responder and returns a new task (make it with
//   std::make_shared; the first step is start());
// - start() and every later step do some work on the main thread and chain the next step with
//   performStep(), or with performStepAfter() and a new, not yet queued operation for background work;
// - steps test isCancelled() where cancelling makes sense and skip the rest of the work;
// - the last step sends result or fault to the responder, then calls finish(). Every path ends in
//   finish(): a task that never finishes blocks its queue for good.

#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

#include "framework/Classes/model/kpx_model_task_steps.h"
#include "platform/foundation/object.h"
#include "platform/foundation/operation_queue.h"

class KPXModelTaskQueue;

class KPXModelTask : public ns::Object {
public:
    KPXModelTask();
    ~KPXModelTask() override;

    // The one operation queue on which every task's background operations run (the platform's
    // default concurrency), made on first use.
    static std::shared_ptr<ns::OperationQueue> operations();

    // The first step. The base does nothing; every task class overrides it.
    virtual void start() {}

    // Leaves the synchronous mode and schedules the current step on the main run loop.
    void startRunning();
    // Runs every remaining step on the calling thread. A step already scheduled runs at once (its
    // run-loop request withdrawn, or its operation awaited), so a task running on its queue can be
    // driven to its end at any point; a step that already ran does nothing.
    void runToCompletion();

    // Chains the next step: `method` on the main thread.
    void performStep(KPXModelTaskMethod method);
    // Chains `method` to run on the main thread once `op` (a new operation, not yet queued) has
    // finished on the tasks' operation queue; without an operation, as performStep.
    void performStepAfter(KPXModelTaskMethod method, std::shared_ptr<ns::Operation> op);
    template <class Task>
    void performStep(void (Task::*method)()) {
        performStep(bind(method));
    }
    template <class Task>
    void performStepAfter(void (Task::*method)(), std::shared_ptr<ns::Operation> op) {
        performStepAfter(bind(method), std::move(op));
    }
    // Makes `step` the current step; it is scheduled at once unless the task runs synchronously.
    void performNextStep(std::shared_ptr<IKPXModelTaskStep> step);

    // Marks the task cancelled and cancels the current step (its operation). The task keeps stepping;
    // its steps notice the flag and finish.
    void cancel();
    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }
    // True while the task runs to completion, and after creation until it is started.
    bool isSynchronous() const { return synchronous_; }

    // Marks the task finished and, when it is on a queue, removes it from there.
    void finish();

    // The queue that holds the task; none when it is run to completion without one.
    std::shared_ptr<KPXModelTaskQueue> queue() const { return queue_; }
    void setQueue(std::shared_ptr<KPXModelTaskQueue> queue) { queue_ = std::move(queue); }
    // Whether suspending the application cancels the task (yes by default). Tasks that write the
    // user's data say no, and then run to their end on suspension and on termination.
    bool cancelOnSuspend() const { return cancelOnSuspend_; }
    void setCancelOnSuspend(bool cancelOnSuspend) { cancelOnSuspend_ = cancelOnSuspend; }

    // The step that runs next, or the last one that ran.
    std::shared_ptr<IKPXModelTaskStep> currentStep();

private:
    template <class Task>
    static KPXModelTaskMethod bind(void (Task::*method)()) {
        static_assert(std::is_base_of_v<KPXModelTask, Task>);
        return [method](KPXModelTask& task) { (static_cast<Task&>(task).*method)(); };
    }
    std::shared_ptr<KPXModelTask> selfTask();

    // Read from background operations too (a long operation may watch its task's cancellation).
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> synchronous_{true};
    std::atomic<bool> finished_{false};
    std::shared_ptr<IKPXModelTaskStep> currentStep_;
    // The step for start() is made on first need: a task cannot name itself while it is constructed.
    bool startStepMade_ = false;
    bool cancelOnSuspend_ = true;
    std::shared_ptr<KPXModelTaskQueue> queue_;
};
