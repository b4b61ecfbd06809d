/*
 * Holds tasks in arrival order and lets the front one run. Scheduling into an empty queue starts
 * the task, and a finishing head starts its successor. Before a suspension or exit, the tasks that
 * allow it are marked cancelled, then all are driven to their end on the calling thread.
 */
#include "framework/Classes/model/kpx_model_task_queue.h"

#include <algorithm>

namespace {
const char* const kUnfinishedCount = "unfinishedCount";
}  // namespace

KPXModelTaskQueue::KPXModelTaskQueue() {
    declareProperty(kUnfinishedCount, [this] { return ns::Variant(unfinishedCount_); });
}

std::shared_ptr<KPXModelTaskQueue> KPXModelTaskQueue::mainQueue() {
    static const std::shared_ptr<KPXModelTaskQueue> queue = std::make_shared<KPXModelTaskQueue>();
    return queue;
}

std::shared_ptr<ns::ClassObject> KPXModelTaskQueue::classObject() {
    static const std::shared_ptr<ns::ClassObject> object = [] {
        auto classObject = ns::ClassObject::make("KPXModelTaskQueue");
        classObject->declareProperty("mainQueue", [] { return ns::Variant(mainQueue()); });
        return classObject;
    }();
    return object;
}

void KPXModelTaskQueue::scheduleTask(const std::shared_ptr<KPXModelTask>& task) {
    if (!task) return;
    tasks_.push_back(task);
    // Set before the task starts, because finish() reaches the queue through this pointer.
    task->setQueue(std::static_pointer_cast<KPXModelTaskQueue>(shared_from_this()));
    changeValueForKey(kUnfinishedCount, [&] { ++unfinishedCount_; });
    // With A running, adding B makes the count 2 and B waits; when A finishes, the count drops to
    // 1 and B starts.
    if (unfinishedCount_ == 1) task->startRunning();
}

void KPXModelTaskQueue::notifyTaskFinished(const std::shared_ptr<KPXModelTask>& task) {
    auto it = std::find(tasks_.begin(), tasks_.end(), task);
    // A task no longer held, such as one finishing twice, must not lower the count again.
    if (it == tasks_.end()) return;
    const bool wasHead = it == tasks_.begin();
    // Keep the task alive through the observers' reactions.
    auto finished = *it;
    tasks_.erase(it);
    changeValueForKey(kUnfinishedCount, [&] { --unfinishedCount_; });
    // If an observer has just scheduled a task into the emptied queue, it is started a second time
    // here, which is harmless: a step schedules only from the new state.
    if (wasHead && unfinishedCount_ > 0 && !tasks_.empty()) tasks_.front()->startRunning();
}

void KPXModelTaskQueue::cancelAll() {
    const auto tasks = tasks_;
    for (const auto& task : tasks) task->cancel();
}

void KPXModelTaskQueue::cancelAllForSuspend() {
    const auto tasks = tasks_;
    for (const auto& task : tasks)
        if (task->cancelOnSuspend()) task->cancel();
}

void KPXModelTaskQueue::waitUntilAllTasksAreFinished() {
    while (!tasks_.empty()) {
        // Finishing removes the head and schedules the next task's first step; the next pass
        // withdraws that request and runs the step directly. The loop ends only if each task calls
        // finish().
        auto head = tasks_.front();
        head->runToCompletion();
    }
}

void KPXModelTaskQueue::prepareAllTasksForSuspend() {
    cancelAllForSuspend();
    waitUntilAllTasksAreFinished();
}

void KPXModelTaskQueue::prepareAllTasksForTerminate() {
    cancelAllForSuspend();
    waitUntilAllTasksAreFinished();
}
