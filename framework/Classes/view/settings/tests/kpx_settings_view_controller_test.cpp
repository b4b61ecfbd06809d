/*
 * Checks the common frame of a settings page: title bar, scrolling area and bottom close bar,
 * along with its rotation answers and its close button. Two small page classes stand in for real
 * pages, one with a title and one without, and record the callbacks they receive. The layout and
 * rotation tests use pages directly, while the closing test needs a navigation controller
 * installed in a window so that a tap can pop the page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "framework/Classes/view/settings/kpx_settings_view_controller.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/navigation_controller.h"

namespace {

// A page without a title of its own that records what the frame calls on it.
class UntitledPage : public KPXSettingsViewController {
public:
    void updateUiPositions(bool portrait) override { positions.push_back(portrait); }
    void viewWillDisappear(bool animated) override { disappearAnimated.push_back(animated); }
    std::vector<bool> positions;
    std::vector<bool> disappearAnimated;
};

// Differs from its base in the title alone, so the two pages together show the label both filled
// and left empty.
class TitledPage : public UntitledPage {
public:
    std::optional<std::string> viewTitle() const override { return "Page Title"; }
};

class SettingsViewController : public ::testing::Test {
protected:
    void SetUp() override {
        // The navigation controller keeps orientation state outside its instances, so it is reset
        // before a test to keep an earlier one from influencing the answers.
        KPXAutorotateNavigationController::resetOrientationStateForTesting();
        kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>());
        window = host.makeWindow();
    }
    host::HeadlessHost host;
    ui::WindowPtr window;
};

TEST_F(SettingsViewController, BuildsTitleBarScrollingAreaAndCloseBar) {
    auto untitled = std::make_shared<UntitledPage>();
    auto titled = std::make_shared<TitledPage>();
    // Asking for the view is what builds it; the labels, bars and scroll view are read after this.
    untitled->view();
    titled->view();
    EXPECT_EQ(untitled->titleLabel()->text(), "");
    EXPECT_EQ(titled->titleLabel()->text(), "Page Title");
    EXPECT_EQ(titled->titleLabel()->frame(), cg::Rect(20, 10, 200, 20));

    const auto& scroll = titled->scrollingContentView();
    // The 480-point page splits into 40 for the title bar, 368 for the scroll area and 72 for the
    // close bar.
    EXPECT_EQ(scroll->frame(), cg::Rect(0, 40, 320, 368));
    // The frame leaves the content size at zero although scrolling is on; setting a size is up to
    // the page.
    EXPECT_EQ(scroll->contentSize(), cg::Size(0, 0));
    EXPECT_TRUE(scroll->isScrollEnabled());
    const cg::Color grey = titled->scrollingContentViewBackgroundColor();
    EXPECT_EQ(grey, kpx::UIColorWithHex(0x262626, 1));
    EXPECT_EQ(titled->view()->backgroundColor(), grey);

    // The frame is relative to the close bar: 16 + 40 + 16 fills its height of 72.
    EXPECT_EQ(titled->closeButton()->frame(), cg::Rect(90, 16, 141, 40));
    EXPECT_EQ(titled->closeLabel()->text(), "settingsViewCloseButton");
    ASSERT_EQ(titled->view()->subviews().size(), 3u);
    EXPECT_EQ(titled->view()->subviews()[1], scroll);

    // The page stretches with its container: the bottom bar stays at the bottom.
    titled->view()->setFrame({0, 0, 768, 1024});
    // The bars keep their heights and the scroll area takes the rest: 1024 - 40 - 72 = 912, which
    // puts the bottom bar at 40 + 912 = 952.
    EXPECT_EQ(scroll->frame(), cg::Rect(0, 40, 768, 912));
    EXPECT_EQ(titled->view()->subviews()[2]->frame(), cg::Rect(0, 952, 768, 72));
}

TEST_F(SettingsViewController, AnswersOrientationsByContainer) {
    using O = ui::InterfaceOrientation;
    auto page = std::make_shared<UntitledPage>();
    for (O o : {O::Portrait, O::PortraitUpsideDown, O::LandscapeLeft, O::LandscapeRight}) {
        EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(o)) << static_cast<int>(o);
        EXPECT_TRUE(page->viewSupportsInterfaceOrientation(static_cast<int>(o)));
    }
    // The same page object now gives different autorotation answers, so they must be worked out
    // from its current container at the time of the call. viewSupportsInterfaceOrientation does
    // not depend on the container and stays true.
    auto nav = KPXAutorotateNavigationController::make(page);
    for (O o : {O::PortraitUpsideDown, O::LandscapeLeft, O::LandscapeRight}) {
        EXPECT_FALSE(page->shouldAutorotateToInterfaceOrientation(o)) << static_cast<int>(o);
        EXPECT_TRUE(page->viewSupportsInterfaceOrientation(static_cast<int>(o)));
    }
    EXPECT_TRUE(page->shouldAutorotateToInterfaceOrientation(O::Portrait));
    // A plain navigation controller is any other container.
    auto other = std::make_shared<UntitledPage>();
    auto plain = ui::NavigationController::make(other);
    EXPECT_TRUE(other->shouldAutorotateToInterfaceOrientation(O::LandscapeLeft));
}

TEST_F(SettingsViewController, RotationTellsThePageWhetherItIsPortrait) {
    auto page = std::make_shared<UntitledPage>();
    page->view();
    // Orientations 1 and 2 are the portrait ones, 3 and 4 the landscape ones. The mixed order
    // makes the flag change at every step, so a stale value would show up.
    for (int o : {3, 1, 4, 2}) page->willAnimateRotationToInterfaceOrientation(o, 0.3);
    EXPECT_EQ(page->positions, (std::vector<bool>{false, true, false, true}));
}

TEST_F(SettingsViewController, ClosePopsWithAnimation) {
    auto root = std::make_shared<ui::ViewController>();
    auto nav = KPXAutorotateNavigationController::make(root);
    ui::setRootViewController(window, nav);
    auto page = std::make_shared<TitledPage>();
    nav->pushViewController(page, false);
    host.step(0.5);
    ASSERT_EQ(nav->topViewController(), page);

    // The tap goes through the window at the button's centre, so the button must really be laid
    // out and reachable, not merely wired to its action.
    const cg::Rect r = page->closeButton()->convertRectToView(page->closeButton()->bounds(), nullptr);
    host.tap(window, {r.midX(), r.midY()});
    host.step(1);
    EXPECT_EQ(nav->topViewController(), root);
    // A single true entry shows that the page went away once and that the pop was animated.
    EXPECT_EQ(page->disappearAnimated, (std::vector<bool>{true}));
}

}  // namespace
