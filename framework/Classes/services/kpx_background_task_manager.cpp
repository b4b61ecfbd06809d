#include "framework/Classes/services/kpx_background_task_manager.h"

#include <utility>

#include "framework/Classes/model/kpx_model_task_queue.h"
#include "platform/foundation/key_value_observing.h"

namespace {

const char* const kMainQueueUnfinishedCount = "mainQueue.unfinishedCount";

// Hands out identifiers and holds nothing.
class StandInBackgroundTaskProvider : public KPXBackgroundTaskProvider {
public:
    std::uint32_t beginBackgroundTask() override {
        if (++next_ == KPXBackgroundTaskManager::kBackgroundTaskInvalid) ++next_;
        return next_;
    }
    void endBackgroundTask(std::uint32_t) override {}

private:
    std::uint32_t next_ = KPXBackgroundTaskManager::kBackgroundTaskInvalid;
};

std::shared_ptr<KPXBackgroundTaskProvider>& providerSlot() {
    static std::shared_ptr<KPXBackgroundTaskProvider> provider = std::make_shared<StandInBackgroundTaskProvider>();
    return provider;
}

}  // namespace

std::shared_ptr<KPXBackgroundTaskManager> KPXBackgroundTaskManager::instance() {
    static const std::shared_ptr<KPXBackgroundTaskManager> manager = std::make_shared<KPXBackgroundTaskManager>();
    return manager;
}

void KPXBackgroundTaskManager::setBackgroundTaskProvider(std::shared_ptr<KPXBackgroundTaskProvider> provider) {
    providerSlot() = provider ? std::move(provider) : std::make_shared<StandInBackgroundTaskProvider>();
}

void KPXBackgroundTaskManager::appSuspendWithCompletionHandler(std::function<void()> handler) {
    auto mainQueue = KPXModelTaskQueue::mainQueue();
    if (mainQueue->unfinishedCount() < 1) {
        if (handler) handler();
        return;
    }
    mainQueue->cancelAllForSuspend();
    taskID_ = providerSlot()->beginBackgroundTask();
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
    if (KPXModelTaskQueue::mainQueue()->unfinishedCount() != 0) return;
    queueObservation_.remove();
    if (auto handler = std::exchange(completionHandler_, nullptr)) handler();
    endBackgroundTask();
}

void KPXBackgroundTaskManager::appResume() {
    if (taskID_ == kBackgroundTaskInvalid) return;
    completionHandler_ = nullptr;
    queueObservation_.remove();
    endBackgroundTask();
}

void KPXBackgroundTaskManager::endBackgroundTask() {
    const auto taskID = std::exchange(taskID_, kBackgroundTaskInvalid);
    if (taskID != kBackgroundTaskInvalid) providerSlot()->endBackgroundTask(taskID);
}
