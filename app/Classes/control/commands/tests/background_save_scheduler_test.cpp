#include <gtest/gtest.h>

#include "app/Classes/control/commands/background_save_scheduler.h"
#include "app/Classes/control/commands/close_page_command.h"
#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/control/commands/layers_operations.h"
#include "app/Classes/control/commands/lifecycle_commands.h"
#include "app/Classes/control/commands/rename_sketch_command.h"
#include "app/Classes/control/commands/save_page_task.h"
#include "app/Classes/control/commands/stroke_commands.h"
#include "app/Classes/control/commands/stroke_session.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "app/Classes/base/app_constants.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"

#include <algorithm>
#include <random>

namespace page_command_testing {
namespace {

class BackgroundSaveTest : public PageCommandTest {
protected:
    void TearDown() override {
        scheduler.reset();
        SavePageTask::finishBackgroundSave();
        PageCommandTest::TearDown();
    }

    // Lets time pass as the application sees it: every timer fires at its time, and a save it starts
    // runs to its end before time moves on, so that what is saved never depends on how fast this
    // machine writes.
    void wait(double seconds) {
        auto& loop = ns::RunLoop::main();
        // The clock counts seconds since 1970 in a double: a timer due at the end, give or take its last
        // bits, fires.
        const double end = loop.now() + seconds + 1e-4;
        while (true) {
            settle();
            const auto next = loop.nextFireDate();
            if (!next || *next > end) break;
            loop.advance(std::max(0.0, *next - loop.now()));
        }
        loop.advance(std::max(0.0, end - loop.now()));
        settle();
    }
    // Every save under way and every queued task brought to its end.
    void settle() {
        runQueue();
        kpx::testing::runMainLoopUntil([] { return !SavePageTask::backgroundSave(); });
        runQueue();
    }
    // Starts the background save and lets it take its snapshot; its writing may still be under way.
    void startSaveAndTakeItsSnapshot() {
        scheduler->saveNow();
        ASSERT_NE(SavePageTask::backgroundSave(), nullptr);
        kpx::testing::runMainLoopUntil([] {
            auto task = SavePageTask::backgroundSave();
            return !task || task->pageSaver();
        });
    }

    std::shared_ptr<BackgroundSaveScheduler> scheduler = BackgroundSaveScheduler::install();
    static constexpr double kSettle = BackgroundSaveScheduler::kSettleDelay;
    static constexpr double kLatest = BackgroundSaveScheduler::kLatestDelay;
    static constexpr double kRetry = BackgroundSaveScheduler::kRetryDelay;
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

// Someone who draws with short pauses never lets the edits settle; whatever the rhythm, every stroke is
// in the package once the latest delay has passed since it ended. Rhythms of pauses from a tenth of a
// second to just under the settle time, some seeds pausing long enough now and then for a settle.
TEST_F(BackgroundSaveTest, EveryStrokeIsPackedWithinTheLatestDelayWhateverTheRhythm) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string path = "/Rhythm" + std::to_string(seed) + ".dorvo";
        openDocument(path, 0);
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> pause(0.1, seed % 2 ? kSettle - 0.05 : kSettle + 1);
        auto& loop = ns::RunLoop::main();
        std::vector<double> ended;
        while (ended.size() < 20) {
            wait(pause(random));
            strokeOpenPage();
            ended.push_back(loop.now());
            settle();
            const auto due = std::count_if(ended.begin(), ended.end(),
                                           [&](double at) { return at <= loop.now() - kLatest; });
            ASSERT_GE(packedFigureCount(path), due) << "after stroke " << ended.size();
        }
        wait(kSettle);
        EXPECT_EQ(packedFigureCount(path), 20);
        ClosePageCommand::performWithResponderAsync(nullptr, false);
    }
}

// The pen goes on drawing while the save takes its snapshot: the stroke under way is not stopped, and
// it is not in the package until it has ended and been saved in its turn.
TEST_F(BackgroundSaveTest, AStrokeUnderWayIsLeftOutOfTheSaveAndGoesOn) {
    openDocument("/Sketch.dorvo", 1);
    auto state = model->sketchEditingState();
    strokeOpenPage();
    BeginStrokeCommand::performWithPointPressureToolAndInputScale({10, 10}, 0.5f, kBrush1, 1);
    ContinueStrokeCommand::performWithPointPressure({40, 10}, 0.5f);
    ASSERT_TRUE(state->editInProgress());
    wait(kLatest + 1);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2) << "the save waited for the stroke, or took its preview";
    EXPECT_TRUE(state->editInProgress()) << "the save stopped the stroke";
    EXPECT_NE(StrokeSession::shared().phase(), StrokeSession::Phase::None);
    EXPECT_TRUE(model->sketchBeingEdited()->contents()->hasUnsavedChanges());

    ContinueStrokeCommand::performWithPointPressure({80, 30}, 0.5f);
    EndStrokeCommand::performWithPointInputScaleAsync({80, 30}, 1, false);
    EXPECT_FALSE(state->editInProgress());
    wait(kSettle + 1);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 3);
}

// Another edit under way may be half made: the save waits for it, and is tried again until it has ended,
// also when the edit began between the save's start and its snapshot.
TEST_F(BackgroundSaveTest, AnEditOtherThanAStrokeMakesTheSaveWaitAndTryAgain) {
    openDocument("/Sketch.dorvo", 1);
    auto state = model->sketchEditingState();
    auto& layer = *page_testing::layerAt(*model->sketchBeingEdited()->contents()->artwork(), 1);
    strokeOpenPage();
    ASSERT_EQ(state->beginEditingCanUndo(&layer, false), nullptr);
    wait(kLatest + 1);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 1);
    ASSERT_EQ(state->endEditing(), nullptr);
    // The latest time has passed: edits that follow (a pan) do not put the save off again.
    state->setViewTransform({1, 0, 0, 1, 12, 0});
    wait(kRetry);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);

    strokeOpenPage();
    scheduler->saveNow();
    ASSERT_EQ(state->beginEditingCanUndo(&layer, false), nullptr);
    wait(kRetry * 3);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2) << "saved beside a half-made edit";
    ASSERT_EQ(state->endEditing(), nullptr);
    wait(kRetry);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 3);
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
    ns::RunLoop::main().advance(kLatest + 1);  // not wait(): the queue does not empty until the task is let go
    EXPECT_EQ(SavePageTask::backgroundSave(), nullptr);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 1) << "saved while other work was under way";
    held->finish();
    wait(kRetry);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);
}

// Every other save of the page, and every change to its folder or files, first lets the background save
// end; what was drawn after its snapshot is saved all the same.
TEST_F(BackgroundSaveTest, OtherSavesAndFolderChangesComeAfterTheBackgroundSave) {
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* packedAt;
    } cases[] = {
        {"close", [] { ClosePageCommand::performWithResponderAsync(nullptr, false); }, "/Sketch.dorvo"},
        {"suspension", [] { PrepareSuspendApplicationCommand::performAsync(false); }, "/Sketch.dorvo"},
        {"photo layer cleared",
         [this] { ASSERT_EQ(LayersOperations::editStateClearImage(model->sketchEditingState()), nullptr); },
         "/Sketch.dorvo"},
        {"rename", [] { ASSERT_TRUE(RenameSketchCommand::performWithNameIsDuplicate("Renamed", nullptr)); },
         "/Renamed.dorvo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        framework->documentForPath("/Renamed.dorvo")->file()->deleteFile();
        openDocument("/Sketch.dorvo", 1);
        strokeOpenPage();
        startSaveAndTakeItsSnapshot();
        strokeOpenPage();
        c.act();
        EXPECT_EQ(SavePageTask::backgroundSave(), nullptr);
        settle();
        PrepareSuspendApplicationCommand::result(ns::Variant());
        if (model->sketchEditingState()) ClosePageCommand::performWithResponderAsync(nullptr, false);
        EXPECT_EQ(packedFigureCount(c.packedAt), 3);
        framework->documentForPath("/Sketch.dorvo")->file()->deleteFile();
    }
}

}  // namespace
}  // namespace page_command_testing
