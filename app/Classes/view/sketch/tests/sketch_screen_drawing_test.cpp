// The whole drawing screen with the drawing modes in place: a drag draws, a long press shows the brush
// display, a close takes the page away.

#include <cstdlib>
#include <fstream>

#include "app/Classes/control/commands/tests/layer_content.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/sketch/behaviors/sketch_editing_draw_behavior.h"
#include "app/Classes/view/sketch/hud/brush_hud.h"
#include "app/Classes/view/sketch/sketch_drawing_parts.h"
#include "app/Classes/view/sketch/tests/sketch_screen_fixture.h"
#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/control/commands/color_commands.h"
#include "app/Classes/view/sketch/modes/sketch_editing_eyedropper_mode.h"
#include "framework/Classes/model/kpx_color_capture_state.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "framework/Classes/uikit/kpx_eyedropper_loupe_view.h"
#include "framework/Classes/view/colorCapture/kpx_color_capture_screen_view.h"
#include "testing/app/recording_color_theme_commands.h"

// The part makers are static members shared by the whole process, so this fixture keeps the five
// it replaces and puts them back after each test. Otherwise a later test in the same run would
// start with the drawing parts installed.
class SketchScreenDrawingTest : public SketchScreenTest {
protected:
    void SetUp() override {
        // The five makers must be read before installSketchDrawingParts() runs. Read afterwards,
        // they would be the installed ones, and TearDown would restore nothing.
        drawBehavior_ = SketchEditingParts::makeDrawBehavior;
        fillBehavior_ = SketchEditingParts::makeFillBehavior;
        drawMode_ = SketchEditingParts::makeDrawMode;
        eraseMode_ = SketchEditingParts::makeEraseMode;
        bucketMode_ = SketchEditingParts::makeBucketMode;
        installSketchDrawingParts();
        SketchEditingDrawBehavior::resetStrokeCountForTesting();
        SketchScreenTest::SetUp();
        // The real brush display.
        SketchScreenParts::makeBrushHUD = nullptr;
        // This waits for the base SetUp, which sets up the model that the command works on. It
        // also fixes brush1 as the tool in use, which the eyedropper test relies on when it reads
        // brush1Settings().
        ToolSelectedCommand::performWithToolSelected("brush1");
        host.runUntilIdle();
    }
    void TearDown() override {
        // Work still pending runs out here, while the window, the controller and the installed
        // makers still exist.
        host.runUntilIdle();
        // The base class lets go of the controller first. The makers go back only after that, so
        // the screen never outlives the parts it was built with.
        SketchScreenTest::TearDown();
        SketchEditingParts::makeDrawBehavior = drawBehavior_;
        SketchEditingParts::makeFillBehavior = fillBehavior_;
        SketchEditingParts::makeDrawMode = drawMode_;
        SketchEditingParts::makeEraseMode = eraseMode_;
        SketchEditingParts::makeBucketMode = bucketMode_;
    }

private:
    SketchEditingParts::DrawBehaviorMaker drawBehavior_;
    SketchEditingParts::FillBehaviorMaker fillBehavior_;
    SketchEditingParts::DrawerModeMaker drawMode_;
    SketchEditingParts::DrawerModeMaker eraseMode_;
    SketchEditingParts::FillerModeMaker bucketMode_;
};

TEST_F(SketchScreenDrawingTest, ADragOnTheScreenDrawsAStrokeThatTheCloseSaves) {
    showScreen();
    const auto before = host.snapshot(window);
    host.drag(window, {300, 400}, {700, 400}, 20, 0.4);
    host.step(0.1);
    host.runUntilIdle();
    EXPECT_EQ(layer(2).numChildren(), 1u);
    EXPECT_EQ(state().undoCount(), 1);
    const auto after = host.snapshot(window);
    // The point (500, 400) lies on the drag from (300, 400) to (700, 400). The smallest channel is
    // compared, so white paper at 255 fails the check while a dark or strongly coloured stroke
    // passes: pure red has a smallest channel of 0.
    const auto px = after->pixel(500, 400);
    EXPECT_LT(std::min({int(px[0]), int(px[1]), int(px[2])}), 120) << "the stroke is on screen";

    // The stylus's other button takes it back.
    controller->stylusHardwareButtonClick(2);
    EXPECT_EQ(layer(2).numChildren(), 0u);

    // The undo has left layer 2 empty, so a second stroke gives the close something to save.
    host.drag(window, {300, 500}, {700, 500}, 20, 0.4);
    host.step(0.1);
    host.runUntilIdle();
    controller->closeSketchView();
    // Closing leaves work on the main task queue. The editing state is checked only once the queue
    // has no unfinished task, because it may still be in use before then.
    kpx::testing::runMainLoopUntil([&] { return KPXModelTaskQueue::mainQueue()->unfinishedCount() == 0; });
    EXPECT_FALSE(model->sketchEditingState());
    (void)before;
}

TEST_F(SketchScreenDrawingTest, TheRealBrushDisplayIsHostedHidden) {
    showScreen();
    auto host_ = controller->brushHUD();
    ASSERT_TRUE(host_);
    ASSERT_EQ(host_->subviews().size(), 1u);
    auto hud = std::dynamic_pointer_cast<BrushHUD>(host_->subviews()[0]);
    ASSERT_TRUE(hud);
    EXPECT_TRUE(hud->isHidden());
    // The host view covers the whole controller view, so it must not take touches itself, or drags
    // meant for the page could end there.
    EXPECT_FALSE(host_->isUserInteractionEnabled());
    EXPECT_EQ(host_->frame(), controller->view()->frame());
    const cg::Point p{400, 300};
    // The point is passed in the editing view's coordinates, and the display keeps it in those of
    // the controller's view. The check below does the same conversion.
    controller->enableBrushHUD(true, &p);
    EXPECT_FALSE(hud->isHidden());
    EXPECT_EQ(hud->initialLocation(), editingView().convertPointToView(p, controller->view().get()));
}

// The loupe and the capture screen the application installs, over a red stroke drawn by a drag.
class SketchScreenColoursFromTheDrawingTest : public SketchScreenDrawingTest {
protected:
    void SetUp() override {
        SketchScreenDrawingTest::SetUp();
        KPXModel::setInstance(frameworkModel);
        KPXEyedropperLoupeView::install();
        KPXColorCaptureScreenView::install();
        SketchEditingEyedropperMode::install();
        themes = RecordingColorThemeCommands::install();
        // A wide red stroke gives the loupe and the capture plenty of red to find. The size and
        // colour have to be set before the drag, since they apply to the stroke being drawn.
        BrushSizeCommand::performWithBrushSize(30);
        SetColorForCurrentPaintingTool::performWithColor(KPXColorValue::colorWithRedGreenBlue(1, 0, 0));
        showScreen();
        host.drag(window, {300, 400}, {700, 400}, 20, 0.4);
        host.step(0.1);
        host.runUntilIdle();
        // The brush turns blue once the stroke is down. A red brush later in a test can therefore
        // only have come from sampling the drawing.
        SetColorForCurrentPaintingTool::performWithColor(KPXColorValue::colorWithRedGreenBlue(0, 0, 1));
    }
    void TearDown() override {
        // Queued tasks finish before the makers and the recorder are taken away.
        kpx::testing::runMainLoopUntil([&] { return KPXModelTaskQueue::mainQueue()->unfinishedCount() == 0; });
        RecordingColorThemeCommands::uninstall();
        KPXEyedropperView::setMaker(nullptr);
        KPXColorCaptureView::setMaker(nullptr);
        // This maker is not among the five that the parent fixture saves, so it is cleared here.
        SketchEditingParts::makeEyedropperMode = nullptr;
        SketchScreenDrawingTest::TearDown();
        // The framework model stays installed until the parent TearDown has released the
        // controller.
        KPXModel::setInstance(nullptr);
    }

    std::shared_ptr<KPXModel> frameworkModel = std::make_shared<KPXModel>();
    std::shared_ptr<RecordingColorThemeCommands> themes;
};

TEST_F(SketchScreenColoursFromTheDrawingTest, TheEyedropperOverARedStrokeMakesTheBrushRed) {
    ToolSelectedCommand::performWithToolSelected("eyedropper");
    ASSERT_TRUE(std::dynamic_pointer_cast<KPXEyedropperLoupeView>(controller->eyedropperView()));
    // A drag from the paper onto the stroke, held there before lifting.
    auto touch = host.touchDown(window, {500, 250});
    // Ten moves of 15 points take the touch from y = 250 to 250 + 150 = 400, the height of the
    // stroke. Its x of 500 lies between the stroke's ends at 300 and 700.
    for (int i = 1; i <= 10; ++i) {
        host.step(0.02);
        host.touchMove(touch, {500, 250 + 15.0 * i});
    }
    host.step(0.3);
    // Set DORVO_PICTURE_DIR to keep the loupe over the stroke ("eyedropper_loupe.png") for a look.
    if (const char* dir = std::getenv("DORVO_PICTURE_DIR")) {
        // The picture is taken before the touch lifts, while the loupe is still in use.
        auto png = host.snapshot(window)->pngData();
        ASSERT_TRUE(png);
        std::ofstream(std::string(dir) + "/eyedropper_loupe.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    host.touchUp(touch);
    host.step(0.3);
    // The sampled colour goes to brush1, the tool in use before the eyedropper. Had nothing been
    // sampled, the components would still be the blue 0, 0, 1.
    const float* rgb = appData().brush1Settings()->color()->components();
    EXPECT_NEAR(rgb[0], 1, 0.02);
    EXPECT_NEAR(rgb[1], 0, 0.02);
    EXPECT_NEAR(rgb[2], 0, 0.02);
}

TEST_F(SketchScreenColoursFromTheDrawingTest, ACaptureThenSaveAddsOneThemeOfFiveColours) {
    controller->didTapColorCaptureButton();
    auto screen = std::dynamic_pointer_cast<KPXColorCaptureScreenView>(controller->colorCaptureView());
    ASSERT_TRUE(screen);
    // The state is fetched afresh on each pass and may be null at first. The wait ends when the
    // queue is empty, the state has no task left and its colours are there.
    kpx::testing::runMainLoopUntil([&] {
        const auto s = frameworkModel->colorCaptureState();
        return KPXModelTaskQueue::mainQueue()->unfinishedCount() == 0 && s && !s->task() && s->colors();
    });
    host.step(1.0);
    EXPECT_TRUE(screen->isShowing());
    // The colours are copied now because the save below closes the capture, and they are compared
    // with the saved theme afterwards.
    const auto colours = *frameworkModel->colorCaptureState()->colors();
    // The drawing's red is among them.
    EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), [](const KPXColorValuePtr& c) {
        // The limits leave room for a red that is not exactly 1, 0, 0 after being picked out of
        // the picture.
        return c->component(0) > 0.8f && c->component(1) < 0.2f && c->component(2) < 0.2f;
    }));
    screen->saveButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(themes->added.size(), 1u);
    EXPECT_EQ(themes->added[0], colours);
    EXPECT_EQ(themes->added[0].size(), 5u);
    // The controller forgets the screen as soon as the save is done. Its removal from the view
    // tree is checked only after another half second.
    EXPECT_FALSE(controller->colorCaptureView());
    host.step(0.5);
    EXPECT_FALSE(screen->superview());
}
