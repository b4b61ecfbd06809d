#include <gtest/gtest.h>

#include "app/Classes/control/commands/background_save_scheduler.h"
#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/control/commands/lifecycle_commands.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "platform/foundation/run_loop.h"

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

// Queued behind other work, the save may start when the user has begun a stroke: it gives way.
TEST_F(BackgroundSaveTest, ASaveThatStartsDuringAStrokeLeavesTheStrokeAlone) {
    openDocument("/Sketch.dorvo", 1);
    auto state = model->sketchEditingState();
    strokeOpenPage();
    ASSERT_TRUE(PrepareSuspendApplicationCommand::saveOpenPageInBackground());
    state->setIsStroking(true);
    runQueue();
    EXPECT_TRUE(state->isStroking());
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 1);
    EXPECT_EQ(PrepareSuspendApplicationCommand::pendingSave(), nullptr);
    state->setIsStroking(false);
}

}  // namespace
}  // namespace page_command_testing
