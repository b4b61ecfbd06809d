// The whole drawing screen with the drawing modes in place: a drag draws, a long press shows the brush
// display, a close takes the page away.

#include "app/Classes/control/commands/tests/layer_content.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/sketch/behaviors/sketch_editing_draw_behavior.h"
#include "app/Classes/view/sketch/hud/brush_hud.h"
#include "app/Classes/view/sketch/sketch_drawing_parts.h"
#include "app/Classes/view/sketch/tests/sketch_screen_fixture.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"

class SketchScreenDrawingTest : public SketchScreenTest {
protected:
    void SetUp() override {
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
        ToolSelectedCommand::performWithToolSelected("brush1");
        host.runUntilIdle();
    }
    void TearDown() override {
        host.runUntilIdle();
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
    const auto px = after->pixel(500, 400);
    EXPECT_LT(std::min({int(px[0]), int(px[1]), int(px[2])}), 120) << "the stroke is on screen";

    // The stylus's other button takes it back.
    controller->stylusHardwareButtonClick(2);
    EXPECT_EQ(layer(2).numChildren(), 0u);

    host.drag(window, {300, 500}, {700, 500}, 20, 0.4);
    host.step(0.1);
    host.runUntilIdle();
    controller->closeSketchView();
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
    EXPECT_FALSE(host_->isUserInteractionEnabled());
    EXPECT_EQ(host_->frame(), controller->view()->frame());
    const cg::Point p{400, 300};
    controller->enableBrushHUD(true, &p);
    EXPECT_FALSE(hud->isHidden());
    EXPECT_EQ(hud->initialLocation(), editingView().convertPointToView(p, controller->view().get()));
}
