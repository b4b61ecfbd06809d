/*
 * Checks where a popover and its arrow land for a given target rectangle, how it is kept on
 * screen, and how it is dismissed. The fixture builds a window whose root is a navigation
 * controller with a hidden bar, and presents popovers in the view of the controller inside it; a
 * popover presented under a plain root never appears. Content gets a border of 5 on each side, so
 * 300 x 200 becomes a 310 x 210 box, and the numbers in the tests follow from that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/Classes/uikit/kpx_any_popover_view.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/button.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"

namespace {

// Counts the calls, so a test can tell a single dismissal from a repeated one.
struct PopoverDelegate : KPXAnyPopoverViewDelegate {
    int dismissed = 0;
    void popoverDismissed() override { ++dismissed; }
};

::testing::AssertionResult near(const cg::Rect& a, const cg::Rect& b) {
    // Arrow frames are compared with this tolerance because they may carry rounding errors;
    // popover frames are compared exactly. On failure the message prints the first rectangle,
    // which is the actual one.
    const double e = 1e-6;
    if (std::abs(a.minX() - b.minX()) < e && std::abs(a.minY() - b.minY()) < e &&
        std::abs(a.width() - b.width()) < e && std::abs(a.height() - b.height()) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.minX() << ", " << a.minY() << ", " << a.width() << ", "
                                         << a.height() << ")";
}

class AnyPopoverView : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow();
        screenController = std::make_shared<ui::ViewController>();
        navigation = ui::NavigationController::make(screenController);
        navigation->setNavigationBarHidden(true, false);
        ui::setRootViewController(window, navigation);
        host.step(0.1);
        // Set for each test because the landscape test changes the orientation, and the sideways
        // limits depend on it.
        ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
        delegate = std::make_shared<PopoverDelegate>();
    }
    std::shared_ptr<KPXAnyPopoverView> make(cg::Size size) {
        auto content = std::make_shared<ui::ViewController>();
        content->view()->setFrame({0, 0, size.width, size.height});
        auto p = KPXAnyPopoverView::makeWithContentViewController(content);
        p->setDelegate(delegate);
        return p;
    }
    ui::ViewPtr hostView() const { return screenController->view(); }
    // Presents with animation, yet the tests read frames straight afterwards, since the final
    // frame is set at once.
    void present(const std::shared_ptr<KPXAnyPopoverView>& p, const cg::Rect& r, unsigned d) {
        p->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(r, hostView().get(), d, true);
    }

    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<ui::ViewController> screenController;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<PopoverDelegate> delegate;
};

TEST_F(AnyPopoverView, BoxIsTheContentWithABorder) {
    auto p = make({300, 200});
    EXPECT_EQ(p->frame().size, cg::Size(310, 210));
    EXPECT_EQ(p->contentView()->frame(), cg::Rect(5, 5, 300, 200));
    // x is (310 - 30) / 2 = 140. The arrow overlaps the bottom border by 5 and so sticks out by
    // 10, which is the tip size checked below.
    EXPECT_EQ(p->arrowView()->frame(), cg::Rect(140, 205, 30, 15)) << "bottom centre, pointing down";
    EXPECT_EQ(p->subviews().front(), p->arrowView());
    EXPECT_FALSE(p->adjustForUiPopoverConsistency());
    EXPECT_FLOAT_EQ(p->arrowTipSize(), 10);
}

TEST_F(AnyPopoverView, PlacementByDirection) {
    const cg::Rect r{400, 400, 40, 20};  // mid (420, 410)
    // Down: x is 420 - 310 / 2 = 265 and y is 400 - 210 - 10 = 180, so the tip touches the
    // rectangle's top at 400. Left: x is 440 + 10 = 450 and y is 410 - 210 / 2 = 305. Left and
    // right swap the arrow's sides to 15 x 30. Up puts the box at 420 + 5 = 425, with the tip at
    // 415.
    const struct { unsigned direction; cg::Rect popover, arrow; } cases[] = {
        {KPXPopoverArrowDirectionDown, {265, 180, 310, 210}, {140, 205, 30, 15}},
        {3, {265, 180, 310, 210}, {140, 205, 30, 15}},  // several directions act as down
        {KPXPopoverArrowDirectionUp, {265, 425, 310, 210}, {140, -10, 30, 15}},
        {KPXPopoverArrowDirectionLeft, {450, 305, 310, 210}, {-10, 90, 15, 30}},
        {KPXPopoverArrowDirectionRight, {80, 305, 310, 210}, {305, 90, 15, 30}},
    };
    for (const auto& c : cases) {
        auto p = make({300, 200});
        present(p, r, c.direction);
        EXPECT_EQ(p->superview(), hostView()) << c.direction;
        EXPECT_EQ(p->frame(), c.popover) << c.direction;
        EXPECT_TRUE(near(p->arrowView()->frame(), c.arrow)) << c.direction;
        EXPECT_TRUE(p->isPopoverVisible());
        // Taken down without a fade, so the popover is gone from the shared host view before the
        // next case.
        p->dismissPopoverAnimated(false);
    }
}

TEST_F(AnyPopoverView, KeptOnScreenSideways) {
    auto p = make({290, 200});
    present(p, {30, 500, 20, 20}, KPXPopoverArrowDirectionDown);
    // The box is 300 wide and centred on x 40, so it would start at 40 - 150 = -110. Moving it to
    // 0 shifts the arrow by the same 110 the other way, from 150 to 40 inside the box.
    EXPECT_EQ(p->frame().minX(), 0) << "moved right by 110";
    EXPECT_EQ(p->arrowView()->frame().midX(), 40) << "the arrow still points at x 40";

    const cg::Float width = ui::Screen::mainScreen()->applicationFrame().width();
    auto q = make({290, 200});
    present(q, {width - 20, 500, 20, 20}, KPXPopoverArrowDirectionDown);
    EXPECT_EQ(q->frame().maxX(), width);
    // The arrow's middle is in the popover's coordinates; adding the popover's x brings it back to
    // the host view, where the target's middle is width - 10.
    EXPECT_EQ(q->arrowView()->frame().midX() + q->frame().minX(), width - 10);
}

TEST_F(AnyPopoverView, LandscapeClampsAgainstTheApplicationFramesHeight) {
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    // In landscape the horizontal limit is the application frame's height, so the target is placed
    // 20 short of that value instead of the width.
    const cg::Float limit = ui::Screen::mainScreen()->applicationFrame().height();
    auto p = make({290, 200});
    present(p, {limit - 20, 500, 20, 20}, KPXPopoverArrowDirectionDown);
    EXPECT_EQ(p->frame().maxX(), limit);
}

TEST_F(AnyPopoverView, DismissTellsTheDelegateAtOnceAndFades) {
    auto p = make({300, 200});
    present(p, {400, 400, 40, 20}, KPXPopoverArrowDirectionDown);
    p->dismissPopoverAnimated(true);
    // The delegate hears of it before the fade ends, so it can be told while the view is still in
    // the hierarchy.
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_FALSE(p->isPopoverVisible());
    EXPECT_EQ(p->superview(), hostView()) << "still fading";
    host.step(0.3);
    EXPECT_EQ(p->superview(), nullptr);
}

TEST_F(AnyPopoverView, OffsetsMoveOnlyWhatTheySay) {
    auto p = make({300, 200});
    present(p, {400, 400, 40, 20}, KPXPopoverArrowDirectionDown);
    const cg::Rect frame = p->frame();
    const cg::Rect arrow = p->arrowView()->frame();
    p->setPopoverHorizontalOffset(20);
    EXPECT_EQ(p->frame(), frame);
    // The horizontal offset moves the arrow inside the box; the box itself stays.
    EXPECT_EQ(p->arrowView()->frame(), arrow.offsetBy(20, 0));
    p->setAdjustForUiPopoverConsistency(false);
    EXPECT_EQ(p->frame(), frame);
    p->setAdjustForUiPopoverConsistency(true);
    // Set twice on purpose: the shift down by 10 belongs to the change of the flag, so the
    // repeated call must not add another 10.
    p->setAdjustForUiPopoverConsistency(true);
    EXPECT_EQ(p->frame(), frame.offsetBy(0, 10));
}

TEST_F(AnyPopoverView, OutsideTouchDismissesAndReachesNothingElse) {
    auto button = std::make_shared<ui::Button>(cg::Rect{20, 700, 100, 40});
    int pressed = 0;
    button->addAction([&](ui::Control&) { ++pressed; }, ui::ControlEventTouchUpInside);
    hostView()->addSubview(button);
    auto p = make({300, 200});
    present(p, {400, 400, 40, 20}, KPXPopoverArrowDirectionDown);
    host.tap(window, button->convertPointToView({50, 20}, nullptr));
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(delegate->dismissed, 1);
    // Lets the fade finish, so the second tap at the same point meets the button and the dismissal
    // count stays at 1.
    host.step(0.3);
    host.tap(window, button->convertPointToView({50, 20}, nullptr));
    EXPECT_EQ(pressed, 1) << "a dismissed popover claims nothing";
    EXPECT_EQ(delegate->dismissed, 1);
}

TEST_F(AnyPopoverView, WithoutANavigationControllerNothingAppears) {
    ui::setRootViewController(window, std::make_shared<ui::ViewController>());
    auto p = make({300, 200});
    present(p, {400, 400, 40, 20}, KPXPopoverArrowDirectionDown);
    EXPECT_EQ(p->superview(), nullptr);
}

}  // namespace
