/*
 * Presents popovers in a 1024 x 768 headless window and checks where the panel lands and which
 * taps close it. Placement depends on the anchor, the content size and the allowed arrow
 * directions. A tap outside the panel goes through the delegate, which may refuse, while
 * dismissing in code skips the notice and passthrough views keep their taps.
 */
#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "platform/uikit/popover_controller.h"
#include "platform/uikit/window.h"

namespace {

using namespace ui;

// Answers the dismissal question with allow, which a test can change between taps, and counts the
// question and the notice apart so that a refusal can be told from a dismissal.
struct PopoverDelegateRecorder : PopoverControllerDelegate {
    bool allow = true;
    int asked = 0, dismissed = 0;
    bool popoverControllerShouldDismissPopover(PopoverController&) override { ++asked; return allow; }
    void popoverControllerDidDismissPopover(PopoverController&) override { ++dismissed; }
};

TEST(PopoverControllerTest, PlacesThePanelByTheAllowedDirections) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 1024, 768});
    auto popover = std::make_shared<PopoverController>(std::make_shared<ViewController>());
    popover->setPopoverContentSize({300, 400});
    struct Case { cg::Rect anchor; unsigned allowed; unsigned chosen; };
    // The arrow points at the anchor, so the panel lies on the opposite side. With a 400 high
    // panel, the first anchor has 768 - 90 = 678 points beneath it, enough for Up. At y 700 there
    // are 28 left, so the panel goes above with Down. In the third case Up fails the same way and
    // Left has 1024 - 540 = 484 points for a width of 300.
    const Case cases[] = {
        {{500, 50, 40, 40}, PopoverArrowDirectionAny, PopoverArrowDirectionUp},
        {{500, 700, 40, 40}, PopoverArrowDirectionAny, PopoverArrowDirectionDown},
        {{500, 700, 40, 40}, PopoverArrowDirectionUp | PopoverArrowDirectionLeft, PopoverArrowDirectionLeft},
        {{10, 300, 40, 40}, PopoverArrowDirectionRight, PopoverArrowDirectionRight},  // no room: kept inside
    };
    for (const auto& c : cases) {
        popover->presentPopoverFromRect(c.anchor, window, c.allowed, false);
        EXPECT_TRUE(popover->isPopoverVisible());
        EXPECT_EQ(popover->popoverArrowDirection(), c.chosen);
        cg::Rect panel = popover->panelFrame();
        EXPECT_TRUE(window->bounds().contains(panel));
        if (c.chosen == PopoverArrowDirectionUp) { EXPECT_EQ(panel.minY(), c.anchor.maxY() + PopoverController::kArrowLength); }
        // The same popover serves each case, so it has to be closed before the next anchor.
        popover->dismissPopoverAnimated(false);
        EXPECT_FALSE(popover->isPopoverVisible());
    }
}

TEST(PopoverControllerTest, TapOutsideAsksTheDelegateAndTellsItAfterDismissing) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 1024, 768});
    auto content = std::make_shared<ViewController>();
    auto popover = std::make_shared<PopoverController>(content);
    auto delegate = std::make_shared<PopoverDelegateRecorder>();
    popover->setDelegate(delegate);
    popover->setPopoverContentSize({200, 200});
    popover->presentPopoverFromRect({100, 100, 20, 20}, window, PopoverArrowDirectionUp, false);
    EXPECT_TRUE(content->isVisible());

    cg::Rect panel = popover->panelFrame();
    host.tap(window, {panel.midX(), panel.midY()});  // inside: stays
    EXPECT_EQ(delegate->asked, 0);

    // A refusal leaves the popover up, so the next tap at the same point asks again.
    delegate->allow = false;
    host.tap(window, {900, 700});
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_TRUE(popover->isPopoverVisible());

    delegate->allow = true;
    host.tap(window, {900, 700});
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_FALSE(content->isVisible());

    // Dismissing in code does not tell the delegate.
    popover->presentPopoverFromRect({100, 100, 20, 20}, window, PopoverArrowDirectionUp, false);
    popover->dismissPopoverAnimated(false);
    EXPECT_EQ(delegate->dismissed, 1);
}

TEST(PopoverControllerTest, PassthroughViewsKeepTakingTouches) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 1024, 768});
    auto button = std::make_shared<Control>(cg::Rect{900, 10, 100, 40});
    window->addSubview(button);
    int presses = 0;
    button->addAction([&](Control&) { ++presses; }, ControlEventTouchUpInside);
    auto popover = std::make_shared<PopoverController>(std::make_shared<ViewController>());
    popover->setPopoverContentSize({200, 200});
    popover->setPassthroughViews({button});
    popover->presentPopoverFromRect({100, 100, 20, 20}, window, PopoverArrowDirectionUp, false);
    // This point is outside the panel and would normally lead to dismissal; being on a passthrough
    // view, it presses the button and leaves the popover open.
    host.tap(window, {950, 30});
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(popover->isPopoverVisible());
}

}  // namespace
