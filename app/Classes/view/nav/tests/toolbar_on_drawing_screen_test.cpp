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
#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view.h"
#include "platform/graphics/text.h"

namespace {

// Runs the toolbar inside the real drawing screen, so that creation, placement, delegate and
// teardown are the screen's doing. SetUp registers the toolbar with the screen before showing it
// and then fetches the instance the screen made. Tests tap at window coordinates and step the
// manual clock between a tap and its check, because showing, hiding and layout take time. A test
// that replaces the screen must fetch the toolbar again, as the old pointer belongs to the old
// screen.
class ToolbarOnDrawingScreenTest : public SketchScreenTest {
protected:
    // The installation has to precede showScreen(), which is when the screen makes its toolbar. If
    // it made none of this type, the cast gives null, and each test asserts the pointer first.
    void SetUp() override {
        SketchScreenTest::SetUp();
        NavMainView::installInDrawingScreen();
        showScreen();
        toolbar = std::dynamic_pointer_cast<NavMainView>(controller->navMainView());
    }
    // Lets go of the toolbar before the base class takes the screen down, so this fixture does not
    // prolong its life.
    void TearDown() override {
        toolbar.reset();
        SketchScreenTest::TearDown();
    }
    // A null target view means window coordinates, which is what the host's tap expects.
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
    // Measured after the opening animation has had its half second; 0 means the bar's ground is
    // flush with the window's left edge.
    EXPECT_EQ(bg->convertRectToView(bg->bounds(), nullptr).minX(), 0);
    EXPECT_EQ(toolbar->navBarDelegate(), std::dynamic_pointer_cast<NavBarDelegate>(controller));
}

// Joins two paths through the page's edit notices: starting an edit closes the slider, and
// finishing it enables the undo button.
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
    // Checked before the edit ends and without a step of the clock, so the slider closes during
    // the stroke and not after it.
    EXPECT_FALSE(brush->showSizeSlider());
    ASSERT_EQ(state().endEditing(), nullptr);
    host.step(0.5);

    auto undoRedo = std::dynamic_pointer_cast<PopOutUndoRedoButton>(toolbar->undoRedoButton());
    ASSERT_TRUE(undoRedo);
    ASSERT_TRUE(undoRedo->undoButton()->isEnabled());
    host.tap(window, centerOf(*undoRedo->undoButton()));
    EXPECT_EQ(active.numChildren(), before);
    // The child count is back to its old value and one step waits for redo, so the tap undid the
    // stroke exactly once.
    EXPECT_EQ(state().redoCount(), 1);
}

TEST_F(ToolbarOnDrawingScreenTest, ClosingThePageCancelsTheToolbarsTimers) {
    ASSERT_TRUE(toolbar);
    host.step(0.5);
    // A pointer of the test's own, so the flyout can still be read after the page has closed.
    auto brush = toolbar->navSettingsBrush();
    host.tap(window, centerOf(*brush->sizeTouchSlider()));
    ASSERT_TRUE(brush->showSizeSlider());
    controller->closeSketchView();
    host.step(6);
    // Still true after six seconds: no timer of the closed page reached the flyout to hide its
    // slider.
    EXPECT_TRUE(brush->showSizeSlider());
}

// In every window from 800 × 600 up, on either side, each control of the open toolbar and of the brush
// flyout lies inside the window below the header's strip, on the bar's dark ground with its caption, and is
// the one a click on its centre reaches; the colour picker opened from the flyout lies beside the bar, under
// none of them.
TEST_F(ToolbarOnDrawingScreenTest, EveryControlIsReachableInEveryWindowSize) {
    ASSERT_TRUE(toolbar);
    // The real picker is installed here, because its actual size and place are compared with the
    // controls; the factory is cleared again at the end of the test.
    KPXColorPickerView::setFactory(&KPXColorPickerView::newColorPickerView);
    const cg::Size sizes[] = {{800, 600}, {1024, 768}, {1280, 700}, {1280, 720}, {768, 1024}, {1920, 1080}};
    const float strip = 44;
    for (int side : {0, 1}) {
        appData().setToolbarPosition(side);
        // The side is read when the views are made, so the screen is popped and shown anew, and
        // the toolbar fetched again, for the setting to take effect.
        nav->popViewControllerAnimated(false);
        host.step(0.5);
        showScreen();
        toolbar = std::dynamic_pointer_cast<NavMainView>(controller->navMainView());
        ASSERT_TRUE(toolbar);
        for (const auto& size : sizes) {
            SCOPED_TRACE(ns::format("side %d, %gx%g", side, size.width, size.height));
            host.resizeWindow(window, size);
            host.step(1);
            // Holds for later sizes because each pass ends by opening the bar again through its
            // tab.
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
            const auto& bg = toolbar->menuBackground();
            const cg::Rect column = bg->convertRectToView(bg->bounds(), nullptr);
            // Half a point of slack on each edge absorbs rounding in the conversion to window
            // coordinates.
            const auto inColumn = [&](const cg::Rect& r) {
                return r.minX() >= column.minX() - 0.5 && r.maxX() <= column.maxX() + 0.5 &&
                       r.minY() >= column.minY() - 0.5 && r.maxY() <= column.maxY() + 0.5;
            };
            for (const auto& [name, control] : controls) {
                ASSERT_TRUE(control) << name;
                const cg::Rect r = control->convertRectToView(control->bounds(), nullptr);
                EXPECT_GE(r.minX(), 0) << name;
                EXPECT_LE(r.maxX(), size.width) << name;
                EXPECT_GE(r.minY(), strip) << name << " lies under the header";
                EXPECT_LE(r.maxY(), size.height) << name;
                EXPECT_TRUE(inColumn(r)) << name << " leaves the bar's column";
                auto hit = window->hitTest({r.midX(), r.midY()}, nullptr);
                // The deepest view hit may be a part of the control, so a descendant counts as
                // well as the control itself.
                EXPECT_TRUE(hit && hit->isDescendantOfView(control.get())) << name << " is covered";
            }
            // The flyout's captions are light text: they belong on the dark bar.
            for (const auto& caption : {brush->sizeLabel(), brush->opacityLabel(), brush->colorLabel()}) {
                ASSERT_TRUE(caption);
                const cg::Rect f = caption->convertRectToView(caption->bounds(), nullptr);
                // The scale at which the caption is drawn in the window. A label can be wider than
                // its words, so the text is measured and scaled: a label 60 wide drawn at 30 gives
                // 0.5, and text of 40 then takes up 20 points about the label's centre.
                const double k = f.width() / caption->bounds().width();
                const double text = cg::measureText(caption->text(), caption->font()).width * k;
                EXPECT_TRUE(inColumn({f.midX() - text / 2, f.minY(), text, f.height()})) << caption->text();
            }
            // The colour picker opens beside the bar; no control of the bar lies over it.
            host.tap(window, centerOf(*brush->colorTouchSlider()));
            host.step(1);
            auto picker = toolbar->colorPicker();
            ASSERT_TRUE(picker && picker->isShowing());
            const cg::Rect palette = picker->convertRectToView(picker->bounds(), nullptr);
            for (const auto& [name, control] : controls) {
                const cg::Rect r = control->convertRectToView(control->bounds(), nullptr);
                // Touching edges are allowed: rectangles that merely meet have an empty
                // intersection, and separate ones a null one.
                EXPECT_TRUE(r.intersection(palette).isNull() || r.intersection(palette).isEmpty())
                    << name << " lies over the open colour picker";
            }
            // Closes the picker so that it is neither in the snapshot below nor open when the next
            // size is checked.
            NavMainView::hideAllPanelsExcept(nullptr);
            host.step(1);
            // The bar's dark background reaches down behind the collapse button.
            const auto& close = toolbar->closeNavButton();
            const cg::Rect c = close->convertRectToView(close->bounds(), nullptr);
            const cg::Rect b = column;
            auto image = host.snapshot(window);
            // Samples the middle of the column two points above the collapse button. The snapshot
            // has one pixel per point, so window coordinates serve as pixel indices.
            const auto px = image->pixel(static_cast<std::size_t>(b.midX()), static_cast<std::size_t>(c.minY() - 2));
            // The three channels must average below 120: 40, 40, 40 sums to 120 and passes the
            // limit of 360, while white sums to 765 and fails.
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
            // Besides checking the tab, this leaves the bar open for the next window size.
            EXPECT_EQ(toolbar->mainNavViewState(), NavMainView::kOpen) << "the tab opens the bar again";
        }
    }
    // The factory is shared by the whole program, so it is cleared for the tests that follow.
    KPXColorPickerView::setFactory(nullptr);
}

}  // namespace
