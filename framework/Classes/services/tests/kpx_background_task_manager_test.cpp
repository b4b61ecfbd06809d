#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Classes/model/kpx_model_task.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/services/kpx_background_task_manager.h"
#include "platform/foundation/run_loop.h"

namespace {

class RecordingBackgroundTasks : public KPXBackgroundTaskProvider {
public:
    std::uint32_t beginBackgroundTask() override {
        began.push_back(41 + static_cast<std::uint32_t>(began.size()));
        return began.back();
    }
    void endBackgroundTask(std::uint32_t taskID) override { ended.push_back(taskID); }
    std::vector<std::uint32_t> began;
    std::vector<std::uint32_t> ended;
};

// Two main-thread steps; remembers whether it was cancelled when it ended.
class TwoStepTask : public KPXModelTask {
public:
    void start() override { performStep(&TwoStepTask::end); }
    void end() {
        endedCancelled = isCancelled();
        finish();
    }
    bool endedCancelled = false;
};

class BackgroundTaskManagerTest : public testing::Test {
protected:
    void SetUp() override {
        loop.resetForTesting();
        loop.useManualClock(0);
        KPXBackgroundTaskManager::setBackgroundTaskProvider(tasks);
    }
    void TearDown() override {
        manager->appResume();
        KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        KPXBackgroundTaskManager::setBackgroundTaskProvider(nullptr);
        loop.resetForTesting();
    }

    ns::RunLoop& loop = ns::RunLoop::main();
    std::shared_ptr<RecordingBackgroundTasks> tasks = std::make_shared<RecordingBackgroundTasks>();
    std::shared_ptr<KPXBackgroundTaskManager> manager = KPXBackgroundTaskManager::instance();
    int handlerCalls = 0;
};

TEST_F(BackgroundTaskManagerTest, WithAnEmptyQueueTheHandlerRunsAtOnce) {
    EXPECT_EQ(manager, KPXBackgroundTaskManager::instance());
    manager->appSuspendWithCompletionHandler([&] { ++handlerCalls; });
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_TRUE(tasks->began.empty());
    EXPECT_EQ(manager->taskID(), KPXBackgroundTaskManager::kBackgroundTaskInvalid);
}

TEST_F(BackgroundTaskManagerTest, TheHandlerRunsOnceTheQueueHasDrained) {
    auto cancellable = std::make_shared<TwoStepTask>();
    auto save = std::make_shared<TwoStepTask>();
    save->setCancelOnSuspend(false);
    KPXModelTaskQueue::mainQueue()->scheduleTask(cancellable);
    KPXModelTaskQueue::mainQueue()->scheduleTask(save);

    manager->appSuspendWithCompletionHandler([&] { ++handlerCalls; });
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(tasks->began, (std::vector<std::uint32_t>{41}));
    EXPECT_EQ(manager->taskID(), 41u);
    EXPECT_TRUE(cancellable->isCancelled());
    EXPECT_FALSE(save->isCancelled());

    loop.runUntilIdle();
    EXPECT_TRUE(cancellable->endedCancelled);
    EXPECT_TRUE(save->isFinished());
    EXPECT_FALSE(save->endedCancelled);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(tasks->ended, (std::vector<std::uint32_t>{41}));
    EXPECT_EQ(manager->taskID(), KPXBackgroundTaskManager::kBackgroundTaskInvalid);
    EXPECT_FALSE(static_cast<bool>(manager->completionHandler()));

    // The observation has ended: later work on the queue calls nothing.
    KPXModelTaskQueue::mainQueue()->scheduleTask(std::make_shared<TwoStepTask>());
    loop.runUntilIdle();
    EXPECT_EQ(handlerCalls, 1);
}

TEST_F(BackgroundTaskManagerTest, ResumingGivesUpAPendingSuspension) {
    manager->appResume();  // nothing pending: nothing happens
    EXPECT_TRUE(tasks->ended.empty());

    KPXModelTaskQueue::mainQueue()->scheduleTask(std::make_shared<TwoStepTask>());
    manager->appSuspendWithCompletionHandler([&] { ++handlerCalls; });
    manager->appResume();
    EXPECT_EQ(tasks->ended, (std::vector<std::uint32_t>{41}));
    EXPECT_EQ(manager->taskID(), KPXBackgroundTaskManager::kBackgroundTaskInvalid);
    loop.runUntilIdle();
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0);
    EXPECT_EQ(handlerCalls, 0);  // never called
}

}  // namespace
