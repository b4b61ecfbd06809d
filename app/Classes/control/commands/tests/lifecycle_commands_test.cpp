/*
 * Checks how the application life-cycle commands treat an open page, the main task queue and the
 * stylus. Tests that need a page open it through EditPageCommand, then perform the commands in the
 * order of a real resignation, suspension or return. Saves started with true wait in the main
 * queue, so the state is compared both before and after runQueue(). The queue, the stylus manager
 * and the background task manager are reached through static accessors, which is why the fixture
 * tidies up after each test.
 */
#include <gtest/gtest.h>

#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/control/commands/lifecycle_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/control/commands/save_page_task.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "framework/Classes/services/kpx_background_task_manager.h"

namespace page_command_testing {
namespace {

class LifecycleCommandsTest : public PageCommandTest {
protected:
    // Resumes the shared manager first, then runs what a test left in the queue, while the objects
    // of the base fixture still exist.
    void TearDown() override {
        KPXBackgroundTaskManager::instance()->appResume();
        runQueue();
        PageCommandTest::TearDown();
    }
    // ASSERT_NE returns from this helper only: a failure is recorded, but the calling test goes
    // on.
    void openDocument(int layers = 1) {
        auto sketch = makeDocument("/Sketch.dorvo", layers);
        EditPageCommand::performWithPage(sketch);
        ASSERT_NE(model->sketchEditingState(), nullptr);
    }
    std::int32_t unfinished() const { return KPXModelTaskQueue::mainQueue()->unfinishedCount(); }
    STYStylusManager& stylus() { return *STYStylusManager::instance(); }
};

TEST_F(LifecycleCommandsTest, ResigningTwiceDuringASaveStartsOneSave) {
    openDocument();
    PrepareSuspendApplicationCommand::performAsync(true);
    const auto first = PrepareSuspendApplicationCommand::pendingSave();
    ASSERT_NE(first, nullptr);
    // The save has to outlive the suspension that normally follows a resignation, so it must not
    // be cancelled by it.
    EXPECT_FALSE(first->cancelOnSuspend());
    PrepareSuspendApplicationCommand::performAsync(true);
    // The same pointer and a count of one together show that the second call joined the pending
    // save.
    EXPECT_EQ(PrepareSuspendApplicationCommand::pendingSave(), first);
    EXPECT_EQ(unfinished(), 1);
    EXPECT_TRUE(stylus().isSuspended());

    runQueue();
    EXPECT_EQ(PrepareSuspendApplicationCommand::pendingSave(), nullptr);
    EXPECT_NE(model->sketchEditingState(), nullptr);  // saved, still open
    PrepareSuspendApplicationCommand::performAsync(false);  // the next resignation saves again, at once
    EXPECT_EQ(PrepareSuspendApplicationCommand::pendingSave(), nullptr);
    EXPECT_EQ(unfinished(), 0);
}

TEST_F(LifecycleCommandsTest, ResigningWithoutAPageOnlySuspendsTheStylus) {
    PrepareSuspendApplicationCommand::performAsync(true);
    EXPECT_EQ(PrepareSuspendApplicationCommand::pendingSave(), nullptr);
    EXPECT_EQ(unfinished(), 0);
    EXPECT_TRUE(stylus().isSuspended());
    ActivateApplicationCommand::perform();
    EXPECT_FALSE(stylus().isSuspended());
}

TEST_F(LifecycleCommandsTest, APendingMergeIsRolledBackBeforeTheSave) {
    auto sketch = makeDocument("/Sketch.dorvo", 1);
    EditPageCommand::performWithPage(sketch);
    auto page = model->sketchBeingEdited();
    ASSERT_NE(page, nullptr);
    page->contents()->setArtwork(page_testing::drawingWithLayers(3));
    // Counted before the merge, so that the comparison below proves that no layer was lost.
    const auto layers = page->contents()->artwork()->layers().numChildren();
    MergeSketchLayersCommand::performFromIndexToIndex(2, 1);
    ASSERT_EQ(model->sketchEditingState()->editMode(), 2);
    PrepareSuspendApplicationCommand::performAsync(true);
    // Checked before runQueue(): the mode has to go from 2 to 0 inside performAsync() itself, or
    // the queued save could write a half-merged drawing.
    EXPECT_EQ(model->sketchEditingState()->editMode(), 0);
    EXPECT_EQ(page->contents()->artwork()->layers().numChildren(), layers);
    runQueue();
}

TEST_F(LifecycleCommandsTest, TheBackgroundSavesAndSuspendsOnceTheQueueIsEmpty) {
    // An empty queue: at once.
    SuspendApplicationCommand::performAsync(true);
    EXPECT_EQ(themeSync->suspensions, 1);

    // A queued save: after it, which the suspension does not cancel.
    openDocument();
    PrepareSuspendApplicationCommand::performAsync(true);
    SuspendApplicationCommand::performAsync(true);
    EXPECT_EQ(themeSync->suspensions, 1);
    runQueue();
    EXPECT_EQ(PrepareSuspendApplicationCommand::pendingSave(), nullptr);
    EXPECT_EQ(responder->faults.size(), 0u);
    EXPECT_EQ(themeSync->suspensions, 2);
}

TEST_F(LifecycleCommandsTest, ReturningBeforeTheQueueEmptiesSkipsTheSaveAndSuspension) {
    openDocument();
    PrepareSuspendApplicationCommand::performAsync(true);
    SuspendApplicationCommand::performAsync(true);
    ResumeApplicationCommand::perform();
    EXPECT_EQ(themeSync->resumptions, 1);
    runQueue();
    // The suspension was already waiting behind the save, so it has to notice the return when its
    // turn comes.
    EXPECT_EQ(themeSync->suspensions, 0);
}

TEST_F(LifecycleCommandsTest, ResumingRereadsTheDistantStyliSetting) {
    // Starts from the opposite of the stored setting; otherwise the final comparison could hold
    // without the command doing anything.
    stylus().setConnectToDistantStyli(!model->appData()->connectToDistantStyli());
    ResumeApplicationCommand::perform();
    EXPECT_EQ(stylus().connectToDistantStyli(), model->appData()->connectToDistantStyli());
}

TEST_F(LifecycleCommandsTest, AMemoryWarningFreesUndoMemoryOnlyWithAPage) {
    MemoryWarningCommand::perform();  // nothing open: nothing happens
    openDocument();
    for (int i = 0; i < 4; ++i) strokeOpenPage();
    ASSERT_EQ(model->sketchEditingState()->undoCount(), 4);
    MemoryWarningCommand::perform();
    // The warning gives up part of the history, not all of it: of four strokes, two can still be
    // undone.
    EXPECT_EQ(model->sketchEditingState()->undoCount(), 2);
    ExitApplicationCommand::perform();
    EXPECT_NE(model->sketchEditingState(), nullptr);
}

}  // namespace
}  // namespace page_command_testing
