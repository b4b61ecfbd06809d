// The real toolbar on the drawing screen: made, placed and opened by the screen, and used there.

#include "app/Classes/model/tests/page_test_drawings.h"
#include "app/Classes/view/nav/flyouts/nav_settings_brush.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/toolbar/nav_container_view.h"
#include "app/Classes/view/nav/toolbar/pop_out_undo_redo_button.h"
#include "app/Classes/view/sketch/tests/sketch_screen_fixture.h"

namespace {

class ToolbarOnDrawingScreenTest : public SketchScreenTest {
protected:
    void SetUp() override {
        SketchScreenTest::SetUp();
        NavMainView::installInDrawingScreen();
        showScreen();
        toolbar = std::dynamic_pointer_cast<NavMainView>(controller->navMainView());
    }
    void TearDown() override {
        toolbar.reset();
        SketchScreenTest::TearDown();
    }
    cg::Point centerOf(const ui::View& view) const {
        const cg::Rect b = view.bounds();
        return view.convertPointToView({b.midX(), b.midY()}, nullptr);
    }

    std::shared_ptr<NavMainView> toolbar;
};

TEST_F(ToolbarOnDrawingScreenTest, TheScreenOpensTheToolbarAgainstItsEdge) {
    ASSERT_TRUE(toolbar);
    EXPECT_TRUE(toolbar->isDescendantOfView(controller->view().get()));
    EXPECT_FALSE(toolbar->isHidden());
    EXPECT_EQ(toolbar->mainNavViewState(), NavMainView::kOpen);
    host.step(0.5);
    const auto& bg = toolbar->menuBackground();
    EXPECT_EQ(bg->convertRectToView(bg->bounds(), nullptr).minX(), 0);
    EXPECT_EQ(toolbar->navBarDelegate(), std::dynamic_pointer_cast<NavBarDelegate>(controller));
}

TEST_F(ToolbarOnDrawingScreenTest, AStrokeClosesATappedSizeSliderAndTheUndoButtonTakesItBack) {
    ASSERT_TRUE(toolbar);
    host.step(0.5);
    auto brush = toolbar->navSettingsBrush();
    host.tap(window, centerOf(*brush->sizeTouchSlider()));
    ASSERT_TRUE(brush->showSizeSlider());

    artwork::Layer& active = *state().activeLayer();
    const int before = active.numChildren();
    ASSERT_EQ(state().beginEditingCanUndo(&active, true), nullptr);
    page_testing::addFigure(active);
    EXPECT_FALSE(brush->showSizeSlider());
    ASSERT_EQ(state().endEditing(), nullptr);
    host.step(0.5);

    auto undoRedo = std::dynamic_pointer_cast<PopOutUndoRedoButton>(toolbar->undoRedoButton());
    ASSERT_TRUE(undoRedo);
    ASSERT_TRUE(undoRedo->undoButton()->isEnabled());
    host.tap(window, centerOf(*undoRedo->undoButton()));
    EXPECT_EQ(active.numChildren(), before);
    EXPECT_EQ(state().redoCount(), 1);
}

TEST_F(ToolbarOnDrawingScreenTest, ClosingThePageCancelsTheToolbarsTimers) {
    ASSERT_TRUE(toolbar);
    host.step(0.5);
    auto brush = toolbar->navSettingsBrush();
    host.tap(window, centerOf(*brush->sizeTouchSlider()));
    ASSERT_TRUE(brush->showSizeSlider());
    controller->closeSketchView();
    host.step(6);
    EXPECT_TRUE(brush->showSizeSlider());
}

}  // namespace
