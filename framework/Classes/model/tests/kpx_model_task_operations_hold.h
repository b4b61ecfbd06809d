#pragma once
// Holds the operations queued on the model tasks' operation queue after it until released, so that a task's
// background step is still waiting whatever the machine's speed. Main thread; one at a time.

#include <memory>

#include "framework/Classes/model/kpx_model_task.h"
#include "platform/foundation/operation_queue.h"
#include "testing/thread_gate.h"

namespace kpx::testing {

class ModelTaskOperationsHold {
public:
    ModelTaskOperationsHold() {
        KPXModelTask::operations()->setMaxConcurrentOperationCount(1);
        auto gate = gate_;
        KPXModelTask::operations()->addOperationWithBlock([gate] { gate->wait(); });
    }
    ~ModelTaskOperationsHold() { release(); }
    ModelTaskOperationsHold(const ModelTaskOperationsHold&) = delete;
    ModelTaskOperationsHold& operator=(const ModelTaskOperationsHold&) = delete;

    void release() {
        gate_->open();
        KPXModelTask::operations()->setMaxConcurrentOperationCount(ns::OperationQueue::kDefaultMaxConcurrentOperationCount);
    }

private:
    std::shared_ptr<ThreadGate> gate_ = std::make_shared<ThreadGate>();
};

}  // namespace kpx::testing
