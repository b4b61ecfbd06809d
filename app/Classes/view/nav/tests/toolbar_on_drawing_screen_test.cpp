// The real toolbar on the drawing screen: made, placed and opened by the screen, and used there.

#include "platform/foundation/format.h"
#include "app/Classes/model/tests/page_test_drawings.h"
#include "app/Classes/view/nav/drawing_tools/nav_drawing_tool_button.h"
#include "app/Classes/view/nav/flyouts/nav_settings_brush.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/toolbar/nav_container_view.h"
#include "app/Classes/view/nav/toolbar/nav_pan_move_button.h"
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

// In every window from 800 × 600 up, on either side, each control of the open toolbar and of the brush
// flyout lies inside the window below the header's strip and is the one a click on its centre reaches.
TEST_F(ToolbarOnDrawingScreenTest, EveryControlIsReachableInEveryWindowSize) {
    ASSERT_TRUE(toolbar);
    const cg::Size sizes[] = {{800, 600}, {1024, 768}, {1280, 700}, {768, 1024}, {1920, 1080}};
    const float strip = 44;
    for (int side : {0, 1}) {
        appData().setToolbarPosition(side);
        nav->popViewControllerAnimated(false);
        host.step(0.5);
        showScreen();
        toolbar = std::dynamic_pointer_cast<NavMainView>(controller->navMainView());
        ASSERT_TRUE(toolbar);
        for (const auto& size : sizes) {
            SCOPED_TRACE(ns::format("side %d, %gx%g", side, size.width, size.height));
            host.resizeWindow(window, size);
            host.step(1);
            ASSERT_EQ(toolbar->mainNavViewState(), NavMainView::kOpen);
            auto brush = toolbar->navSettingsBrush();
            ASSERT_TRUE(brush);
            const std::pair<const char*, ui::ViewPtr> controls[] = {
                {"drawing tool", ui::ViewPtr(toolbar->drawingToolButton())},
                {"eraser", ui::ViewPtr(toolbar->eraseButton())},
                {"layers", ui::ViewPtr(toolbar->layersButton())},
                {"undo/redo", ui::ViewPtr(toolbar->undoRedoButton())},
                {"pan/move", ui::ViewPtr(toolbar->panMoveButton())},
                {"collapse", ui::ViewPtr(toolbar->closeNavButton())},
                {"size", ui::ViewPtr(brush->sizeTouchSlider())},
                {"opacity", ui::ViewPtr(brush->opacityTouchSlider())},
                {"colour", ui::ViewPtr(brush->colorTouchSlider())}};
            for (const auto& [name, control] : controls) {
                ASSERT_TRUE(control) << name;
                const cg::Rect r = control->convertRectToView(control->bounds(), nullptr);
                EXPECT_GE(r.minX(), 0) << name;
                EXPECT_LE(r.maxX(), size.width) << name;
                EXPECT_GE(r.minY(), strip) << name << " lies under the header";
                EXPECT_LE(r.maxY(), size.height) << name;
                auto hit = window->hitTest({r.midX(), r.midY()}, nullptr);
                EXPECT_TRUE(hit && hit->isDescendantOfView(control.get())) << name << " is covered";
            }
            // The bar's dark background reaches down behind the collapse button.
            const auto& close = toolbar->closeNavButton();
            const cg::Rect c = close->convertRectToView(close->bounds(), nullptr);
            const auto& bg = toolbar->menuBackground();
            const cg::Rect b = bg->convertRectToView(bg->bounds(), nullptr);
            auto image = host.snapshot(window);
            const auto px = image->pixel(static_cast<std::size_t>(b.midX()), static_cast<std::size_t>(c.minY() - 2));
            EXPECT_LT(int(px[0]) + px[1] + px[2], 3 * 120) << "the background is drawn at its new height";
            // Collapsed, the tab that opens the bar again is inside the window too.
            host.tap(window, centerOf(*toolbar->closeNavButton()));
            host.step(1);
            ASSERT_EQ(toolbar->mainNavViewState(), NavMainView::kCollapsed);
            const auto& tab = toolbar->openNavButton();
            const cg::Rect t = tab->convertRectToView(tab->bounds(), nullptr);
            EXPECT_GE(t.minY(), strip);
            EXPECT_LE(t.maxY(), size.height);
            EXPECT_GE(t.minX(), 0);
            EXPECT_LE(t.maxX(), size.width);
            host.tap(window, centerOf(*tab));
            host.step(1);
            EXPECT_EQ(toolbar->mainNavViewState(), NavMainView::kOpen) << "the tab opens the bar again";
        }
    }
}

}  // namespace
