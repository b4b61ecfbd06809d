/*
 * Holds off the suspend handler until the main model queue has run empty. Suspending cancels the
 * queue's work, opens a system background task and watches the unfinished count; when that reaches
 * 0 the handler runs and the task is closed. Resuming first drops the handler and the observation
 * instead. A valid taskID_ marks a suspend in progress.
 */
#include "framework/Classes/services/kpx_background_task_manager.h"

#include <utility>

#include "framework/Classes/model/kpx_model_task_queue.h"
#include "platform/foundation/key_value_observing.h"

namespace {

const char* const kMainQueueUnfinishedCount = "mainQueue.unfinishedCount";

}  // namespace

std::shared_ptr<KPXBackgroundTaskManager> KPXBackgroundTaskManager::instance() {
    static const std::shared_ptr<KPXBackgroundTaskManager> manager = std::make_shared<KPXBackgroundTaskManager>();
    return manager;
}

void KPXBackgroundTaskManager::appSuspendWithCompletionHandler(std::function<void()> handler) {
    auto mainQueue = KPXModelTaskQueue::mainQueue();
    // With nothing unfinished there is no change to wait for, so the handler runs at once and no
    // background task is opened.
    if (mainQueue->unfinishedCount() < 1) {
        if (handler) handler();
        return;
    }
    mainQueue->cancelAllForSuspend();
    taskID_ = ui::Application::sharedApplication()->beginBackgroundTaskWithExpirationHandler(nullptr);
    // The manager owns the observation, so a strong pointer in its callback would form a cycle.
    std::weak_ptr<KPXBackgroundTaskManager> weakSelf =
        std::static_pointer_cast<KPXBackgroundTaskManager>(shared_from_this());
    queueObservation_ = ns::observeKeyPath(KPXModelTaskQueue::classObject(), kMainQueueUnfinishedCount, 0,
                                           [weakSelf](const ns::KeyValueChange& change) {
                                               auto self = weakSelf.lock();
                                               if (self && change.keyPath == kMainQueueUnfinishedCount)
                                                   self->unfinishedCountDidChange();
                                           });
    completionHandler_ = std::move(handler);
}

void KPXBackgroundTaskManager::unfinishedCountDidChange() {
    // Going from 2 to 1 to 0, only the last change gets past this line.
    if (KPXModelTaskQueue::mainQueue()->unfinishedCount() != 0) return;
    queueObservation_.remove();
    if (auto handler = std::exchange(completionHandler_, nullptr)) handler();
    // Ended after the handler, because the system may suspend the app once the task is over.
    endBackgroundTask();
}

void KPXBackgroundTaskManager::appResume() {
    if (taskID_ == ui::BackgroundTaskInvalid) return;
    // The handler is dropped without being called.
    completionHandler_ = nullptr;
    queueObservation_.remove();
    endBackgroundTask();
}

void KPXBackgroundTaskManager::endBackgroundTask() {
    // Clearing the id first makes a second call do nothing.
    const auto taskID = std::exchange(taskID_, ui::BackgroundTaskInvalid);
    if (taskID != ui::BackgroundTaskInvalid) ui::Application::sharedApplication()->endBackgroundTask(taskID);
}
