// The copy/paste mode: a long press copies once, a tap pastes at the drawing point under it, a refused
// paste shows the error panel for a moment, and two fingers move the view.

#include <gtest/gtest.h>

#include "app/Classes/control/services/cloud_clipboard.h"
#include "app/Classes/view/sketch/cloud_clipboard_error_view.h"
#include "app/Classes/view/sketch/modes/sketch_editing_copy_paste_mode.h"
#include "app/Classes/view/sketch/tests/sketch_view_fixture.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"

namespace {

// Touches go through the real gesture recognisers. Results are read from the layer, the clipboard
// data, the recorded analytics and the error panels among the view's subviews.
class CopyPasteModeTest : public SketchViewTest {
protected:
    void SetUp() override {
        // No service is configured: the clipboard lives on this device alone.
        SketchEditingCopyPasteMode::install();
        // The mode is installed before the base setup, and the tool is selected only after it,
        // once there is a view to receive the choice.
        SketchViewTest::SetUp();
        selectTool("copyPaste");
    }
    void TearDown() override {
        SketchViewTest::TearDown();
        // The maker slot is static and outlives the test, so it is emptied once the view is gone.
        SketchEditingParts::makeCopyPasteMode = nullptr;
    }

    // Returns the panels present at the moment of the call. The shared pointers keep a panel alive
    // after it leaves the view, so call this again to see whether one has gone.
    std::vector<std::shared_ptr<CloudClipboardErrorView>> panels() const {
        std::vector<std::shared_ptr<CloudClipboardErrorView>> out;
        for (const auto& sub : view->subviews())
            if (auto panel = std::dynamic_pointer_cast<CloudClipboardErrorView>(sub)) out.push_back(panel);
        return out;
    }
    // Takes a point in the window and holds it for the given time. The short step after the
    // release lets the end of the gesture be handled.
    void press(cg::Point p, double seconds) {
        auto touch = host.touchDown(window, p);
        host.step(seconds);
        host.touchUp(touch);
        host.step(0.05);
    }
    int copies() const {
        // Counting the logged events, rather than looking at the clipboard, also reveals a second
        // copy of the same artwork. The list is stored first so that both iterators come from one
        // container.
        const auto ids = analytics->ids();
        return int(std::count(ids.begin(), ids.end(), "ClipboardCopy"));
    }
};

TEST_F(CopyPasteModeTest, TheToolInstallsTheMode) {
    EXPECT_TRUE(std::dynamic_pointer_cast<SketchEditingCopyPasteMode>(view->clipboardMode()));
    EXPECT_TRUE(gestures().pressGesture()->isEnabled());
    EXPECT_FALSE(gestures().rotateGesture()->isEnabled());
    EXPECT_FALSE(gestures().doubleTapGesture()->isEnabled());
}

TEST_F(CopyPasteModeTest, OnlyAPressOfFourTenthsOfASecondCopiesAndOnlyOnce) {
    page_testing::addFigure(layer(2));
    // The holds lie on either side of the 0.4 s limit. The count is cumulative, so 1 after the 2 s
    // press means that the short press added nothing and the long one did not repeat.
    press({500, 400}, 0.3);
    EXPECT_EQ(copies(), 0);
    EXPECT_FALSE(appData().clipboardData()->copiedArtwork());
    press({500, 400}, 2.0);
    EXPECT_EQ(copies(), 1);
    EXPECT_TRUE(appData().clipboardData()->copiedArtwork());
}

TEST_F(CopyPasteModeTest, ATapPastesCentredOnTheDrawingPointUnderIt) {
    page_testing::addFigure(layer(2));
    press({500, 400}, 1.0);
    // Counted after the copy and before the tap, so it is also the index at which the pasted child
    // will appear.
    const std::size_t before = layer(2).numChildren();
    host.tap(window, {600, 300});
    host.step(0.1);
    ASSERT_EQ(layer(2).numChildren(), before + 1);
    auto it = layer(2).begin();
    std::advance(it, before);
    const geom::Box<float> box = graphics::AllGraphicsTightBounds::calculate(*it);
    // The tap is in view coordinates and the bounds are in drawing coordinates, so the point is
    // converted before the centres are compared.
    const cg::Point want = view->viewToTarget({600, 300});
    EXPECT_NEAR((box.x0 + box.x1) / 2, want.x, 1e-2);
    EXPECT_NEAR((box.y0 + box.y1) / 2, want.y, 1e-2);
    EXPECT_TRUE(panels().empty());
}

TEST_F(CopyPasteModeTest, ARefusedPasteShowsTheCentredPanelUntilItFades) {
    // Nothing has been copied in this test, so the paste has nothing to place and is refused.
    host.tap(window, {600, 300});
    auto shown = panels();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->frame().size, (cg::Size{292, 211}));
    // The panel sits at the middle of the view, not at the tapped point.
    EXPECT_EQ(shown[0]->center(), (cg::Point{512, 384}));
    host.step(0.9);
    EXPECT_EQ(panels().size(), 1u);
    // A second refusal brings its own panel, which leaves on its own schedule.
    host.tap(window, {100, 100});
    EXPECT_EQ(panels().size(), 2u);
    // The first panel has now been up for about 1.4 s and is gone, while the second is only 0.5 s
    // old. A further second takes the second one out too.
    host.step(0.5);
    EXPECT_EQ(panels().size(), 1u);
    host.step(1.0);
    EXPECT_TRUE(panels().empty());
}

TEST_F(CopyPasteModeTest, AHiddenLayerPastesNothingAndShowsNoPanel) {
    // The clipboard is empty here as well, which on a visible layer would bring up the panel. Its
    // absence shows that a hidden layer stops the paste before that point.
    layer(2).setVisible(false);
    host.tap(window, {600, 300});
    EXPECT_TRUE(panels().empty());
}

TEST_F(CopyPasteModeTest, OneFingerDoesNothingAndTwoPan) {
    const cg::AffineTransform start = state().viewTransform();
    host.drag(window, {300, 300}, {500, 400});
    host.step(0.1);
    EXPECT_EQ(state().viewTransform(), start);
    auto touches = host.touchesDown(window, {{300, 300}, {400, 300}});
    for (int i = 1; i <= 10; ++i) {
        // Both fingers move by the same amount and stay 100 apart, so the gesture is a pure pan of
        // 100 across and 50 down.
        host.touchesMove(touches, {{300.0 + 10 * i, 300.0 + 5 * i}, {400.0 + 10 * i, 300.0 + 5 * i}});
        host.step(0.02);
    }
    host.touchesUp(touches);
    host.step(0.1);
    EXPECT_NE(state().viewTransform(), start);
}

TEST(CloudClipboardErrorViewTest, PanelLayout) {
    auto panel = CloudClipboardErrorView::createCloudClipboardErrorView();
    EXPECT_EQ(panel->frame(), (cg::Rect{0, 0, 292, 211}));
    EXPECT_NEAR(panel->alpha(), 0.8, 1e-6);
    EXPECT_FALSE(panel->isOpaque());
    // The rows are in subview order, since the loop compares by index. The three text lines share
    // the panel's middle: 47 + 198 / 2 and 12 + 268 / 2 both give 146, half of 292.
    const struct {
        std::shared_ptr<ui::Label> label;
        cg::Rect frame;
        const char* text;
        float size;
    } rows[] = {
        {panel->sadFaceLabel(), {96, 0, 101, 116}, ":-(", 80},
        {panel->line1Label(), {47, 124, 198, 21}, "Cloud paste failed.", 17},
        {panel->line2Label(), {12, 151, 268, 21}, "Check your internet connection.", 17},
        {panel->line3Label(), {12, 177, 268, 21}, "Was the clipboard empty?", 17},
    };
    // Asserted rather than expected, because the loop below indexes four subviews.
    ASSERT_EQ(panel->subviews().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(panel->subviews()[i], rows[i].label);
        EXPECT_EQ(rows[i].label->frame(), rows[i].frame);
        EXPECT_EQ(rows[i].label->text(), rows[i].text);
        EXPECT_EQ(rows[i].label->font().size, rows[i].size);
        EXPECT_EQ(rows[i].label->textAlignment(), cg::TextAlignment::Center);
    }
}

}  // namespace
