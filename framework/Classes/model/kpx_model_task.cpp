/*
 * Drives a task through a chain in which one step at a time is current. In scheduled mode each
 * step is scheduled as soon as it is chained; in synchronous mode a loop executes whatever step
 * the previous one left. Both modes share the current step, so a started task can be switched to
 * synchronous running midway.
 */
#include "framework/Classes/model/kpx_model_task.h"

#include <utility>

#include "framework/Classes/model/kpx_model_task_queue.h"

KPXModelTask::KPXModelTask() = default;
KPXModelTask::~KPXModelTask() = default;

std::shared_ptr<ns::OperationQueue> KPXModelTask::operations() {
    // A function-local static is initialised once, safely, whichever thread asks first.
    static const std::shared_ptr<ns::OperationQueue> queue = ns::OperationQueue::make();
    return queue;
}

std::shared_ptr<KPXModelTask> KPXModelTask::selfTask() {
    return std::static_pointer_cast<KPXModelTask>(shared_from_this());
}

std::shared_ptr<IKPXModelTaskStep> KPXModelTask::currentStep() {
    if (!startStepMade_) {
        // The flag, not a null step, tells whether start() was used up; otherwise the loop in
        // runToCompletion() would begin again at the chain's end.
        startStepMade_ = true;
        currentStep_ =
            KPXSimpleModelTaskStep::simpleModelTaskStep(selfTask(), [](KPXModelTask& task) { task.start(); });
    }
    return currentStep_;
}

void KPXModelTask::startRunning() {
    synchronous_ = false;
    if (auto step = currentStep()) step->schedule();
}

void KPXModelTask::runToCompletion() {
    synchronous_ = true;
    // Finishing removes the task from its queue, which may have held the last reference.
    auto keepAlive = selfTask();
    while (auto step = currentStep()) {
        // Cleared first, so that a step found on the next pass is one this step chained, and none
        // ends the loop.
        currentStep_ = nullptr;
        step->execute();
    }
}

void KPXModelTask::performStep(KPXModelTaskMethod method) {
    performNextStep(KPXSimpleModelTaskStep::simpleModelTaskStep(selfTask(), std::move(method)));
}

void KPXModelTask::performStepAfter(KPXModelTaskMethod method, std::shared_ptr<ns::Operation> op) {
    if (!op) {
        performStep(std::move(method));
        return;
    }
    performNextStep(KPXThreadModelTaskStep::threadModelTaskStep(selfTask(), std::move(method), std::move(op)));
}

void KPXModelTask::performNextStep(std::shared_ptr<IKPXModelTaskStep> step) {
    startStepMade_ = true;
    currentStep_ = std::move(step);
    if (!synchronous_ && currentStep_) currentStep_->schedule();
}

void KPXModelTask::cancel() {
    cancelled_ = true;
    // A task still waiting gets its start step here. Cancelling that step has no effect, so
    // start() still runs later and can see the flag.
    if (auto step = currentStep()) step->cancel();
}

void KPXModelTask::finish() {
    finished_ = true;
    if (queue_) queue_->notifyTaskFinished(selfTask());
}
