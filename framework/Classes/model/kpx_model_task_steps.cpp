/*
 * Calls a task's method at most once per step, guarded by a state that only moves forward. A
 * simple step waits for a run-loop pass. A thread step queues its operation, observes its finish
 * and then posts the call to the main run loop. Direct execution can overtake either wait, and a
 * call that arrives afterwards finds the step already invoked.
 */
#include "framework/Classes/model/kpx_model_task_steps.h"

#include <utility>

#include "framework/Classes/model/kpx_model_task.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"

namespace {
const ns::Selector kInvokeTaskStep = "invokeTaskStep";
}  // namespace

// --- Any step --------------------------------------------------------------------------------------

IKPXModelTaskStep::IKPXModelTaskStep(const std::shared_ptr<KPXModelTask>& task, KPXModelTaskMethod method)
    : task_(task), method_(std::move(method)) {}

void IKPXModelTaskStep::invokeTaskStep() {
    if (state_ == kInvoked) return;
    // Set before the method runs, so reaching this step again from inside the method does nothing.
    state_ = kInvoked;
    // The locked pointer also keeps the task alive through its method, even when finish() drops
    // the queue's reference.
    auto task = task_.lock();
    if (task && method_) method_(*task);
}

// --- Simple step -----------------------------------------------------------------------------------

std::shared_ptr<KPXSimpleModelTaskStep> KPXSimpleModelTaskStep::simpleModelTaskStep(
    const std::shared_ptr<KPXModelTask>& task, KPXModelTaskMethod method) {
    return std::make_shared<KPXSimpleModelTaskStep>(task, std::move(method));
}

KPXSimpleModelTaskStep::KPXSimpleModelTaskStep(const std::shared_ptr<KPXModelTask>& task, KPXModelTaskMethod method)
    : IKPXModelTaskStep(task, std::move(method)) {}

void KPXSimpleModelTaskStep::schedule() {
    if (state() != kNew) return;
    setState(kScheduled);
    auto self = std::static_pointer_cast<KPXSimpleModelTaskStep>(shared_from_this());
    // The request keeps the step alive until it fires or is withdrawn.
    ns::RunLoop::main().performBlockAfterDelay(self, kInvokeTaskStep, [self] { self->invokeTaskStep(); }, 0);
}

void KPXSimpleModelTaskStep::execute() {
    // Withdrawing also drops the request's hold on the step, so the caller must hold its own
    // reference, as runToCompletion() does.
    if (state() == kScheduled) ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this());
    invokeTaskStep();
}

// --- Thread step -----------------------------------------------------------------------------------

std::shared_ptr<KPXThreadModelTaskStep> KPXThreadModelTaskStep::threadModelTaskStep(
    const std::shared_ptr<KPXModelTask>& task, KPXModelTaskMethod method, std::shared_ptr<ns::Operation> op) {
    return std::make_shared<KPXThreadModelTaskStep>(task, std::move(method), std::move(op));
}

KPXThreadModelTaskStep::KPXThreadModelTaskStep(const std::shared_ptr<KPXModelTask>& task, KPXModelTaskMethod method,
                                               std::shared_ptr<ns::Operation> op)
    : IKPXModelTaskStep(task, std::move(method)), op_(std::move(op)) {}

void KPXThreadModelTaskStep::schedule() {
    if (state() != kNew || !op_) return;
    setState(kScheduled);
    // Held weakly, so that the observation, which the step itself owns, does not keep the step
    // alive.
    std::weak_ptr<KPXThreadModelTaskStep> weakSelf =
        std::static_pointer_cast<KPXThreadModelTaskStep>(shared_from_this());
    {
        std::lock_guard lock(observationMutex_);
        finishObservation_ = ns::observeKeyPath(op_, "isFinished", 0, [weakSelf](const ns::KeyValueChange&) {
            if (auto self = weakSelf.lock()) self->operationDidFinish();
        });
    }
    // Queued only after the observation is in place; a short operation could otherwise finish
    // unnoticed and the task would never go on.
    KPXModelTask::operations()->addOperation(op_);
}

void KPXThreadModelTaskStep::operationDidFinish() {
    {
        std::lock_guard lock(observationMutex_);
        finishObservation_.remove();
    }
    // The posted call holds the step until it runs. If execute() has invoked the step by then, the
    // call does nothing.
    auto self = std::static_pointer_cast<KPXThreadModelTaskStep>(shared_from_this());
    ns::RunLoop::main().performOnMainThread([self] { self->invokeTaskStep(); }, false);
}

void KPXThreadModelTaskStep::execute() {
    if (op_) {
        // Only a new step queues its operation here, since a scheduled one has done so already. No
        // observation is needed, because this thread waits for the finish itself.
        if (state() == kNew) {
            setState(kScheduled);
            KPXModelTask::operations()->addOperation(op_);
        }
        if (!op_->isFinished()) op_->waitUntilFinished();
    }
    // During the wait the main run loop may already have delivered the posted call; the state
    // check then keeps the method from running twice.
    invokeTaskStep();
}

void KPXThreadModelTaskStep::cancel() {
    // The state stays as it is, so the method still runs after the operation ends and the chain
    // can reach finish().
    if (op_) op_->cancel();
}
