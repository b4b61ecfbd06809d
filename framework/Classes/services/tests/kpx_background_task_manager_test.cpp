/*
 * Exercises the manager that keeps a background task open while the main model task queue drains
 * and then calls a completion handler. The tests schedule two-step tasks, suspend, and turn the
 * run loop by hand, comparing the handler count, the application's background task count and the
 * manager's task ID. Suspending cancels tasks unless they opt out; resuming drops the handler and
 * ends the manager's own background task. The manager, the queue and the run loop are shared by
 * the tests, so each test must leave them idle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/Classes/model/kpx_model_task.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/services/kpx_background_task_manager.h"
#include "platform/foundation/run_loop.h"

namespace {

// Two main-thread steps; remembers whether it was cancelled when it ended.
class TwoStepTask : public KPXModelTask {
public:
    // The end is left to a later step, so a task just scheduled is still unfinished when a test
    // suspends the application.
    void start() override { performStep(&TwoStepTask::end); }
    void end() {
        // Read before finish, so it records the state in which the task reached its last step.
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
        ui::Application::resetForTesting();
    }
    void TearDown() override {
        // Resuming comes first, so that draining the queue cannot call a handler left by the test.
        // The loop is reset last because the remaining tasks need it to finish.
        manager->appResume();
        KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        loop.resetForTesting();
    }

    ns::RunLoop& loop = ns::RunLoop::main();
    std::size_t backgroundTasks() const { return ui::Application::sharedApplication()->backgroundTaskCount(); }
    std::shared_ptr<KPXBackgroundTaskManager> manager = KPXBackgroundTaskManager::instance();
    int handlerCalls = 0;
};

// With nothing to wait for, the handler runs inside the call and no background task stays open.
// The loop is not turned here.
TEST_F(BackgroundTaskManagerTest, WithAnEmptyQueueTheHandlerRunsAtOnce) {
    EXPECT_EQ(manager, KPXBackgroundTaskManager::instance());
    manager->appSuspendWithCompletionHandler([&] { ++handlerCalls; });
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(backgroundTasks(), 0u);
    EXPECT_EQ(manager->taskID(), ui::BackgroundTaskInvalid);
}

TEST_F(BackgroundTaskManagerTest, TheHandlerRunsOnceTheQueueHasDrained) {
    auto cancellable = std::make_shared<TwoStepTask>();
    auto save = std::make_shared<TwoStepTask>();
    // Opts this task out of cancellation. The other task keeps the default, and suspending cancels
    // it.
    save->setCancelOnSuspend(false);
    KPXModelTaskQueue::mainQueue()->scheduleTask(cancellable);
    KPXModelTaskQueue::mainQueue()->scheduleTask(save);

    manager->appSuspendWithCompletionHandler([&] { ++handlerCalls; });
    EXPECT_EQ(handlerCalls, 0);
    // The application holds the background task until the queue has drained.
    EXPECT_EQ(backgroundTasks(), 1u);
    EXPECT_NE(manager->taskID(), ui::BackgroundTaskInvalid);
    EXPECT_TRUE(cancellable->isCancelled());
    EXPECT_FALSE(save->isCancelled());

    // Cancelling does not remove a task from the queue: the cancelled one still runs its second
    // step and finishes, and the handler is called once after both.
    loop.runUntilIdle();
    EXPECT_TRUE(cancellable->endedCancelled);
    EXPECT_TRUE(save->isFinished());
    EXPECT_FALSE(save->endedCancelled);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(backgroundTasks(), 0u);
    EXPECT_EQ(manager->taskID(), ui::BackgroundTaskInvalid);
    EXPECT_FALSE(static_cast<bool>(manager->completionHandler()));

    // The observation has ended: later work on the queue calls nothing.
    KPXModelTaskQueue::mainQueue()->scheduleTask(std::make_shared<TwoStepTask>());
    loop.runUntilIdle();
    EXPECT_EQ(handlerCalls, 1);
}

TEST_F(BackgroundTaskManagerTest, ResumingGivesUpAPendingSuspension) {
    // A background task the manager did not begin. The count goes from 1 to 2 on suspending and
    // back to 1 on resuming, which shows that the manager ends only its own.
    const auto unrelated = ui::Application::sharedApplication()->beginBackgroundTaskWithExpirationHandler(nullptr);
    manager->appResume();  // nothing pending: nothing happens
    EXPECT_EQ(backgroundTasks(), 1u);

    KPXModelTaskQueue::mainQueue()->scheduleTask(std::make_shared<TwoStepTask>());
    manager->appSuspendWithCompletionHandler([&] { ++handlerCalls; });
    EXPECT_EQ(backgroundTasks(), 2u);
    manager->appResume();
    EXPECT_EQ(backgroundTasks(), 1u);  // its own task ended, the other one is left alone
    EXPECT_EQ(manager->taskID(), ui::BackgroundTaskInvalid);
    ui::Application::sharedApplication()->endBackgroundTask(unrelated);
    // The scheduled task still runs to its end after the resume; only the notification was given
    // up.
    loop.runUntilIdle();
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0);
    EXPECT_EQ(handlerCalls, 0);  // never called
}

}  // namespace
