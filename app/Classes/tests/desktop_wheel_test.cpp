// The wheel, Ctrl+wheel and a trackpad's pinch over the drawing screen, through the desktop host and the
// application's own start-up: anywhere over the page they pan and zoom it by the same amounts, and they
// never draw, never add an undo step and never reach a control, however near an edge of the page or the
// toolbar the pointer is.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Classes/tests/desktop_app_fixture.h"
#include "platform/uikit/control.h"

namespace {

constexpr unsigned kControlModifier = 0x04000000;  // Qt::ControlModifier

class DesktopWheelTest : public DesktopAppTest {
protected:
    // Whether a touch at the window point would reach the page rather than a bar, a panel or a control.
    bool isOverThePage(cg::Point p) const {
        auto view = delegate->window()->hitTest(p, nullptr);
        const auto page = screen()->drawingView();
        for (auto v = view; v; v = v->superview()) {
            if (std::dynamic_pointer_cast<ui::Control>(v)) return false;
            if (v == page) return true;
        }
        return false;
    }
    // The first point over the page, walking from `from` by `step`.
    cg::Point firstOverThePage(cg::Point from, cg::Point step) const {
        cg::Point p = from;
        for (int i = 0; i < 2000 && !isOverThePage(p); ++i) p = {p.x + step.x, p.y + step.y};
        return p;
    }
    // Where the drawing point under the window point is shown now, and how far apart two drawing points
    // 100 units apart are shown.
    cg::Point shownAt(cg::Point drawing) const {
        auto view = screen()->drawingView();
        return view->convertPointToView(view->targetToView(drawing), nullptr);
    }
    double shownScale(cg::Point drawing) const {
        const cg::Point a = shownAt(drawing), b = shownAt({drawing.x + 100, drawing.y});
        return std::hypot(b.x - a.x, b.y - a.y) / 100;
    }
    void wheel(cg::Point at, double notches, unsigned modifiers = 0) {
        ASSERT_TRUE(desktop->sendWheelForTesting(delegate->window(), at, {0, notches * 120}, {}, modifiers));
    }
};

TEST_F(DesktopWheelTest, TheWheelPansAndZoomsAnywhereOverThePageAndNeverDraws) {
    openFirstPage();
    auto window = delegate->window();
    const cg::Size size = window->bounds().size;
    const double midX = size.width / 2, midY = size.height / 2;
    // The page's own edges, whatever bars lie over the window's.
    const cg::Point left = firstOverThePage({0, midY}, {1, 0});
    // The toolbar's controls stand a few points in from the window's left edge.
    const cg::Point besideToolbar = firstOverThePage({left.x + 30, midY}, {1, 0});
    const cg::Point right = firstOverThePage({size.width - 1, midY}, {-1, 0});
    const cg::Point upper = firstOverThePage({midX, 0}, {0, 1});
    const cg::Point lower = firstOverThePage({midX, size.height - 1}, {0, -1});
    struct Case {
        std::string name;
        cg::Point at;
        // How far from the pointer the zoom may hold still: in a corner the fingers' centre moves in.
        double anchor = 0.05;
    } cases[] = {
        {"middle", {midX, midY}},
        {"left edge, left of the toolbar", {left.x + 1, midY}},
        {"beside the toolbar", {besideToolbar.x + 2, midY}},
        {"150 points in, beside the toolbar", {150, midY - 150}},
        {"right edge", {right.x - 2, midY}},
        {"near the right edge", {right.x - 30, midY + 100}},
        {"top edge", {midX, upper.y + 2}},
        {"bottom edge", {midX, lower.y - 2}},
        {"bottom right corner", {right.x - 2, lower.y - 2}, 40},
    };
    const std::string tool = Model::instance()->appData()->toolSelected();
    const std::size_t figureCount = figures().size();
    const int undo = state().undoCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(isOverThePage(c.at));
        const cg::Point under = toDrawing(c.at);

        // Two notches towards the user (the first begins the page's pan, the second moves it): the page
        // moves up 80 points.
        const cg::Point before = shownAt(under);
        wheel(c.at, -1);
        wheel(c.at, -1);
        settle();
        const cg::Point after = shownAt(under);
        EXPECT_NEAR(after.x - before.x, 0, 0.01);
        EXPECT_NEAR(after.y - before.y, -80, 0.01);

        // Ctrl and two notches away from the user: zoomed in by 1.25 twice about the pointer.
        const cg::Point pointed = toDrawing(c.at);
        const double scale = shownScale(pointed);
        wheel(c.at, 1, kControlModifier);
        wheel(c.at, 1, kControlModifier);
        settle();
        EXPECT_NEAR(shownScale(pointed) / scale, 1.25 * 1.25, 1e-3);
        EXPECT_NEAR(shownAt(pointed).x, c.at.x, c.anchor);
        EXPECT_NEAR(shownAt(pointed).y, c.at.y, c.anchor);
        // And back out, so the next case starts from the same zoom.
        wheel(c.at, -1, kControlModifier);
        wheel(c.at, -1, kControlModifier);
        settle();
        EXPECT_NEAR(shownScale(pointed) / scale, 1.0, 1e-3);

        EXPECT_EQ(figures().size(), figureCount) << "nothing drawn";
        EXPECT_EQ(state().undoCount(), undo);
        EXPECT_EQ(Model::instance()->appData()->toolSelected(), tool) << "no control reached";
        EXPECT_EQ(top(), screen());
    }
}

TEST_F(DesktopWheelTest, APinchAtTheEdgeZoomsWithoutDrawing) {
    openFirstPage();
    const cg::Size size = delegate->window()->bounds().size;
    const cg::Point right = firstOverThePage({size.width - 1, size.height / 2}, {-1, 0});
    const cg::Point at{right.x - 3, size.height / 2};
    const cg::Point pointed = toDrawing(at);
    const double scale = shownScale(pointed);
    auto window = delegate->window();
    desktop->sendNativeGestureForTesting(window, host::NativeGesture::Begin, at);
    for (int i = 0; i < 4; ++i) desktop->sendNativeGestureForTesting(window, host::NativeGesture::Zoom, at, 0.1);
    desktop->sendNativeGestureForTesting(window, host::NativeGesture::End, at);
    settle();
    EXPECT_NEAR(shownScale(pointed) / scale, std::pow(1.1, 4), 1e-3);
    EXPECT_TRUE(figures().empty());
    EXPECT_EQ(state().undoCount(), 0);
}

}  // namespace
