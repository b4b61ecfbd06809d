// Region fills through the paint-bucket, draw and erase modes: the fill as one undo step, the splat
// where nothing could be filled, the eraser's region removal, failures, cancels, the conditions that
// start no task, and the fill's edit held from setup to generate so nothing else edits meanwhile.

#include <gtest/gtest.h>

#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/control/commands/region_fill_command.h"
#include "app/Classes/control/commands/stroke_commands.h"
#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/view/sketch/behaviors/sketch_editing_fill_behavior.h"
#include "app/Classes/view/sketch/tests/drawing_modes_fixture.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/uikit/kpx_colorized_image.h"
#include "testing/thread_gate.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/planar_failure_scope.h"

namespace {

// The drawing's centre, where the view shows it.
constexpr cg::Point kCentre{512, 384};

// Each test taps or presses a real point in the window, or calls the fill command directly. It
// then runs the main loop until the model task queue is empty and checks the layer's children, the
// undo count and the open edit. Timing is driven by the host's steps, while preparation runs on a
// background operation queue that a test can hold back.
class RegionFillModesTest : public DrawingModesTest {
protected:
    void SetUp() override {
        DrawingModesTest::SetUp();
        // Red at half opacity differs from the brush's own settings and gives a predictable blend
        // over white paper.
        appData().paintBucketSettings()->setColor(KPXColorValue::colorWithRedGreenBlue(1, 0, 0));
        appData().paintBucketSettings()->setOpacity(0.5f);
    }
    void TearDown() override {
        // The operation limit and the blocker are shared by the whole process, so both are put
        // back here. The base teardown comes last because it runs the loop until idle and then
        // drops the view.
        KPXModelTask::operations()->setMaxConcurrentOperationCount(ns::OperationQueue::kDefaultMaxConcurrentOperationCount);
        KPXActivityBlocker::hide();
        DrawingModesTest::TearDown();
    }
    // A closed frame of four bars around the drawing's centre, 400 wide, on the top layer.
    void addFrame(int index = 2) {
        // The bars overlap at the corners, so the frame has no gaps. They are 20 thick, which
        // leaves an enclosed square from -180 to 180 on both axes, and they add four children to
        // the layer.
        layer_testing::addRectangle(layer(index), -200, -200, 200, -180);
        layer_testing::addRectangle(layer(index), -200, 180, 200, 200);
        layer_testing::addRectangle(layer(index), -200, -200, -180, 200);
        layer_testing::addRectangle(layer(index), 180, -200, 200, 200);
    }
    // Runs the main loop until the fill task has ended.
    void finishFill() {
        // The bound of 2000 frames makes a stuck task fail the next assertion instead of hanging
        // the run. That assertion only leaves this helper, so the calling test still goes on to
        // its own checks.
        for (int i = 0; i < 2000 && KPXModelTaskQueue::mainQueue()->unfinishedCount() > 0; ++i) host.step(host.kFrame);
        ASSERT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0);
        host.runUntilIdle();
    }
    // Background work waits behind a shut gate until release().
    void holdBackgroundWork() {
        // With one operation allowed at a time, the waiting block takes the only slot and later
        // work queues behind it. Call this before the tap that starts the fill, and release()
        // before finishFill(), which otherwise uses up its frames waiting.
        KPXModelTask::operations()->setMaxConcurrentOperationCount(1);
        KPXModelTask::operations()->addOperationWithBlock([this] { gate.wait(); });
    }
    void release() { gate.open(); }
    std::shared_ptr<KPXColorizedImage> splat() { return view->fillBehavior()->splatView(); }
    // A new fill is appended after the existing children, so it is the last one. The result is
    // null when the last child is not a figure.
    const graphics::FigureGraphic* topFigure(int index) {
        const auto* last = layer(index).getLastChild();
        return dynamic_cast<const graphics::FigureGraphic*>(last);
    }

    // Opened on the test's thread and waited on by the background block, which reaches it through
    // the captured fixture pointer.
    ThreadGate gate;
};

TEST_F(RegionFillModesTest, BucketTapFillsTheEnclosedAreaAsOneUndoStep) {
    addFrame();
    // The exact points are kept, not just the child count, so that the undo check also notices a
    // bar that was moved or reshaped.
    const layer_testing::Points before = layer_testing::pointsOf(layer(2));
    chooseTool("paintBucket");
    host.tap(window, kCentre);
    // Checked before the loop is stepped again: the blocker has to be up as soon as the tap is
    // handled.
    EXPECT_TRUE(KPXActivityBlocker::isShowing());
    finishFill();
    // Four bars plus the fill.
    ASSERT_EQ(childrenOf(2), 5u);
    const auto* fill = topFigure(2);
    ASSERT_TRUE(fill);
    const auto colour = fill->figure().paint().color;
    EXPECT_NEAR(colour[0], 1, 1e-3);
    EXPECT_NEAR(colour[1], 0, 1e-3);
    EXPECT_NEAR(colour[3], 0.5, 1e-3);
    // The fill reaches the inner edges of the bars, x from -180 to 180, and not their outer edges
    // at 200.
    const geom::Box<float> box = graphics::AllGraphicsTightBounds::calculate(*fill);
    EXPECT_NEAR(box.x0, -180, 1);
    EXPECT_NEAR(box.x1, 180, 1);
    EXPECT_EQ(state().undoCount(), 1);
    EXPECT_FALSE(state().editInProgress());
    EXPECT_FALSE(splat());
    const cg::ImagePtr image = host.snapshot(window);
    if (const char* out = std::getenv("DORVO_SNAPSHOT_DIR"))
        ns::writeFileAtomically(std::string(out) + "/bucket_fill.png", *image->pngData());
    // Red at 0.5 over white keeps the red channel at 255 and gives green 255 * (1 - 0.5), about
    // 128.
    const auto px = image->pixel(512, 384);
    EXPECT_GT(px[0], 240);
    EXPECT_NEAR(px[1], 128, 12) << "red at half opacity over white";

    UndoDrawingCommand::perform();
    EXPECT_EQ(layer_testing::pointsOf(layer(2)), before) << "undo removes exactly the fill";
    EXPECT_EQ(childrenOf(2), 4u);
}

TEST_F(RegionFillModesTest, NothingToFillShowsAFadingSplat) {
    // Open canvas with nothing on the layer: the fill finds no bounded area.
    chooseTool("paintBucket");
    // Away from the centre, so the frame checks below prove that the splat follows the tap and is
    // not simply centred in the view.
    host.tap(window, {300, 200});
    finishFill();
    EXPECT_EQ(childrenOf(2), 0u);
    // Holding the pointer keeps the splat readable after the view has removed it, which the last
    // check relies on.
    auto shown = splat();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->superview().get(), view.get());
    const cg::Rect frame = shown->frame();
    EXPECT_NEAR(frame.midX(), 300, 0.5);
    EXPECT_NEAR(frame.midY(), 200, 0.5);
    EXPECT_FALSE(shown->isUserInteractionEnabled());
    const auto c = shown->color();
    // The bucket's opacity is 0.5 in this fixture, so an opaque result shows that the splat takes
    // only the colour from the settings.
    EXPECT_EQ(c, KPXColorValue::colorWithRedGreenBlue(1, 0, 0)->asUIColorWithOpacity(1.0f)) << "the bucket's colour, opaque";
    // The steps add up to 0.35, 0.75 and 1.2 s: before the fade, in the middle of it, and after
    // the splat has left its superview.
    host.step(0.35);
    EXPECT_EQ(shown->layer()->presentation().opacity, 1.0) << "the fade starts after 0.4 s";
    host.step(0.4);
    const double fading = shown->layer()->presentation().opacity;
    EXPECT_GT(fading, 0.0);
    EXPECT_LT(fading, 0.9);
    host.step(0.45);
    EXPECT_FALSE(shown->superview()) << "gone by 1.15 s";
}

TEST_F(RegionFillModesTest, EraserLongPressRemovesTheRegion) {
    layer_testing::addRectangle(layer(2), -100, -100, 100, 100);
    chooseTool("eraser");
    const ui::TouchPtr touch = host.touchDown(window, kCentre);
    // Held long enough for the long press to be recognised, since a short tap would go to the
    // eraser's tap handling instead.
    host.step(0.8);
    host.touchMove(touch, {kCentre.x + 40, kCentre.y});  // moving after the began state does nothing more
    host.touchUp(touch);
    finishFill();
    EXPECT_EQ(childrenOf(2), 0u) << "the square is gone";
    EXPECT_EQ(state().undoCount(), 1);
    EXPECT_FALSE(splat());
}

TEST_F(RegionFillModesTest, BrushLongPressFillsInTheBrushColour) {
    addFrame();
    // No tool is chosen here, so the fixture's brush is still active and the press goes through
    // the draw mode. Blue tells the brush's colour apart from the bucket's red.
    appData().activeBrushSettings()->setColor(KPXColorValue::colorWithRedGreenBlue(0, 0, 1));
    appData().activeBrushSettings()->setOpacity(1);
    const ui::TouchPtr touch = host.touchDown(window, kCentre);
    host.step(0.8);
    host.touchUp(touch);
    finishFill();
    ASSERT_EQ(childrenOf(2), 5u);
    EXPECT_NEAR(topFigure(2)->figure().paint().color[2], 1, 1e-3);
}

TEST_F(RegionFillModesTest, PlanarFailurePresentsTheToolsMessage) {
    addFrame();
    // The bucket inside the frame; the eraser on a bar, where there is something to remove.
    for (auto [tool, at] : {std::pair{"paintBucket", cg::Point{0, 0}}, std::pair{"eraser", cg::Point{-190, 0}}}) {
        SCOPED_TRACE(tool);
        // Cleared in each round, so that the count of one below belongs to this tool alone.
        alerts->errors.clear();
        chooseTool(tool);
        {
            // The inner block ends the forced failure before the results are read. The points are
            // in drawing coordinates: (0, 0) lies in the enclosed square and (-190, 0) inside the
            // left bar, which spans -200 to -180.
            shapes::PlanarFailureScope failing;
            // Run to completion: the preparation runs on this thread, where the failure scope holds.
            EXPECT_TRUE(RegionFillCommand::performWithPoint(at, 1));
        }
        ASSERT_EQ(alerts->errors.size(), 1u);
        const std::string text = alerts->errors[0]->localizedDescription();
        const std::string want = std::string(tool) == "eraser" ? "Could not erase region" : "Could not fill region";
        // Only the start of the message is compared, so whatever follows it may vary.
        EXPECT_EQ(text.substr(0, want.size()), want);
        EXPECT_EQ(alerts->errors[0]->domain(), "Command");
        EXPECT_EQ(alerts->errors[0]->code(), 1);
        // A failed operation leaves the four bars, closes its edit and records no undo step.
        EXPECT_EQ(childrenOf(2), 4u);
        EXPECT_FALSE(state().editInProgress());
        EXPECT_EQ(state().undoCount(), 0);
    }
}

TEST_F(RegionFillModesTest, CancelFromTheBlockerLeavesTheLayer) {
    addFrame();
    chooseTool("paintBucket");
    // Without the hold the preparation could finish before the cancel, and the test would depend
    // on thread timing.
    holdBackgroundWork();
    host.tap(window, kCentre);
    ASSERT_TRUE(KPXActivityBlocker::current());
    host.step(host.kFrame);  // the task has set up and waits for its preparation
    EXPECT_TRUE(state().editInProgress());
    // The first call fetches the blocker's action and the second runs it, as if the user had
    // pressed its button.
    KPXActivityBlocker::current()->action()();
    // The gate must open after the cancel, so that the waiting work can drain and the task can
    // end.
    release();
    finishFill();
    EXPECT_EQ(childrenOf(2), 4u);
    EXPECT_FALSE(state().editInProgress());
    EXPECT_EQ(state().undoCount(), 0);
    EXPECT_FALSE(splat());
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(RegionFillModesTest, OtherEditsWaitWhileAFillPrepares) {
    addFrame();
    layer_testing::addRectangle(layer(1), 300, 300, 320, 320);
    chooseTool("paintBucket");
    // One earlier undo step on the layer, which a stylus-button undo would otherwise take.
    state().beginEditingCanUndo(&layer(2), true);
    // This fifth child is added inside an edit and so makes one undo step. The bars and the
    // rectangle on layer 1 were added outside any edit and make none.
    layer_testing::addRectangle(layer(2), 400, 400, 420, 420);
    state().endEditing();
    ASSERT_EQ(state().undoCount(), 1);
    holdBackgroundWork();
    host.tap(window, kCentre);
    host.step(host.kFrame);
    ASSERT_TRUE(state().editInProgress()) << "the fill's edit is open from its setup";
    // Undo, a layer switch and a new stroke are each tried while the fill holds the edit. The
    // layer must still be the active one with its five children.
    UndoDrawingCommand::perform();
    SetActiveLayerCommand::performWithIndex(1);
    BeginStrokeCommand::performWithPointPressureToolAndInputScale({0, 0}, 1, "brush1", 1);
    EXPECT_EQ(state().activeLayerIndex(), 2);
    EXPECT_EQ(childrenOf(2), 5u) << "the undo was refused";
    release();
    finishFill();
    // Five children plus the fill make six, and the undo count goes from 1 to 2. One undo then
    // takes the layer back to five.
    EXPECT_EQ(childrenOf(2), 6u);
    EXPECT_EQ(state().undoCount(), 2);
    UndoDrawingCommand::perform();
    EXPECT_EQ(childrenOf(2), 5u) << "the fill was its own undo step on the layer it was set up on";
    EXPECT_EQ(childrenOf(1), 1u);
}

TEST_F(RegionFillModesTest, ConditionsThatStartNoTask) {
    addFrame();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
        bool toldDelegate;
    };
    // An open stroke or a pending merge refuses the tap silently, while an unsuitable active layer
    // is also reported to the delegate. Each case's undo restores the starting state, because the
    // cases share one page.
    const Case cases[] = {
        {"open stroke",
         [] { BeginStrokeCommand::performWithPointPressureToolAndInputScale({500, 500}, 1, "brush1", 1); },
         [] { CancelStrokeCommand::perform(); }, false},
        {"pending merge", [] { MergeSketchLayersCommand::performFromIndexToIndex(2, 1); },
         [] { CancelMergeSketchLayersCommand::perform(); }, false},
        {"hidden layer", [&] { layer(2).setVisible(false); }, [&] { layer(2).setVisible(true); }, true},
        {"photo layer", [&] { state().makeLayerActive(&layer(0)); }, [&] { state().makeLayerActive(&layer(2)); }, true},
    };
    chooseTool("paintBucket");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->events.clear();
        c.arrange();
        host.tap(window, kCentre);
        // Read straight after the tap, without stepping the loop, so a task that had started would
        // still be counted.
        EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0);
        EXPECT_FALSE(KPXActivityBlocker::isShowing());
        EXPECT_EQ(count("hidden"), c.toldDelegate ? 1 : 0);
        c.undo();
        // Lets the cancelled stroke or merge settle before the bars are counted and the next case
        // begins.
        host.runUntilIdle();
        EXPECT_EQ(childrenOf(2), 4u);
    }
}

}  // namespace
