#include <gtest/gtest.h>

#include "app/Classes/control/commands/background_save_scheduler.h"
#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/control/commands/lifecycle_commands.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"

#include <algorithm>

namespace page_command_testing {
namespace {

class BackgroundSaveTest : public PageCommandTest {
protected:
    void TearDown() override {
        scheduler.reset();
        PageCommandTest::TearDown();
    }


    void wait(double seconds) {
        ns::RunLoop::main().advance(seconds);
        runQueue();
    }

    std::shared_ptr<BackgroundSaveScheduler> scheduler = BackgroundSaveScheduler::install();
    static constexpr double kSettle = BackgroundSaveScheduler::kSettleDelay;
};

TEST_F(BackgroundSaveTest, TheOpenPageReachesItsPackageOnceEditsSettleWithoutClosingOrAnUndoStep) {
    auto sketch = openDocument("/Sketch.dorvo", 2);
    auto state = model->sketchEditingState();
    strokeOpenPage();
    wait(kSettle - 1);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2) << "saved before the edits settled";

    // Another edit starts the wait again.
    strokeOpenPage();
    wait(kSettle - 1);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);
    const int undo = state->undoCount();
    wait(1.5);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 4);
    EXPECT_EQ(documentBeingEdited(), sketch);
    EXPECT_EQ(model->sketchEditingState(), state);
    EXPECT_EQ(state->undoCount(), undo);
    EXPECT_FALSE(model->sketchBeingEdited()->contents()->hasUnsavedChanges());
    EXPECT_TRUE(responder->faults.empty());

    // Nothing new: no save, the package stays byte for byte.
    const std::string packed = packageBytes("/Sketch.dorvo");
    wait(kSettle * 3);
    EXPECT_EQ(packageBytes("/Sketch.dorvo"), packed);
}

TEST_F(BackgroundSaveTest, AStrokeUnderWayPutsTheSaveOffUntilItEnds) {
    openDocument("/Sketch.dorvo", 1);
    auto state = model->sketchEditingState();
    strokeOpenPage();
    state->setIsStroking(true);
    wait(kSettle + 1);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 1);
    EXPECT_TRUE(state->isStroking()) << "the save cancelled the stroke";
    state->setIsStroking(false);
    wait(kSettle + 1);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);
}

// While the task queue holds a task the drawing screen keeps its activity blocker up, and the blocker takes
// every touch: a pen coming down during a queued save lost its stroke. The save never waits in the queue.
TEST_F(BackgroundSaveTest, TheSaveNeverHoldsTheTaskQueueSoThePenIsNeverBlockedForIt) {
    openDocument("/Sketch.dorvo", 1);
    strokeOpenPage();
    auto queue = KPXModelTaskQueue::mainQueue();
    int mostUnfinished = 0;
    auto observation = ns::observeKeyPath(KPXModelTaskQueue::classObject(), "mainQueue.unfinishedCount", 0,
                                          [&](const ns::KeyValueChange&) {
                                              mostUnfinished = std::max(mostUnfinished, queue->unfinishedCount());
                                          });
    wait(kSettle + 1);
    observation.remove();
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);
    EXPECT_EQ(mostUnfinished, 0);
    EXPECT_EQ(PrepareSuspendApplicationCommand::pendingSave(), nullptr);
}

// A task that stays in the queue until the test lets it finish.
struct HeldTask : KPXModelTask {};

// Work already queued (it may be reading the page) puts the save off until the queue is empty.
TEST_F(BackgroundSaveTest, QueuedWorkPutsTheSaveOffUntilItIsDone) {
    openDocument("/Sketch.dorvo", 1);
    strokeOpenPage();
    auto held = std::make_shared<HeldTask>();
    KPXModelTaskQueue::mainQueue()->scheduleTask(held);
    EXPECT_FALSE(PrepareSuspendApplicationCommand::saveOpenPageInBackground());
    ns::RunLoop::main().advance(kSettle + 1);  // not wait(): the queue does not empty until the task is let go
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 1) << "saved while other work was under way";
    held->finish();
    wait(kSettle + 1);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);
}

}  // namespace
}  // namespace page_command_testing
