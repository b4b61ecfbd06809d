/*
 * Checks the timing, layout and turning of the sent display on a headless host. Time moves only
 * when the host is stepped, so the moments before and after the fade can be picked exactly. The
 * layout and turning tests create the controller directly, without its window.
 */
#include <gtest/gtest.h>

#include "app/Classes/view/components/share_hud.h"
#include "platform/foundation/notification_center.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/label.h"
#include "platform/uikit/orientation.h"

namespace {

class ShareHUDTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow({0, 0, 768, 1024});
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The status bar's orientation outlives the test and must be put back; three seconds are
        // more than the 1.55 a display lasts, so none remains.
        ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
        host.step(3);
    }
    // The windows above the key window that show the display.
    std::vector<ui::WindowPtr> displays() {
        std::vector<ui::WindowPtr> found;
        for (const auto& w : ui::Window::visibleWindowsOnScreen(window->screen())) {
            // Every visible window other than the fixture's own counts as a display.
            if (w != window) found.push_back(w);
        }
        return found;
    }

    host::HeadlessHost host;
    ui::WindowPtr window;
};

TEST_F(ShareHUDTest, VisibleThenFadedThenGoneAndCallsStack) {
    ShareHUD::showSendToVectraneHUD();
    ShareHUD::showSendToVectraneHUD();
    ASSERT_EQ(displays().size(), 2u);
    // At 1.2 seconds the fade, due at 1.25, has not begun; the next step reaches 1.7, past its end
    // at 1.55.
    host.step(1.2);
    EXPECT_EQ(displays().size(), 2u);
    host.step(0.5);
    EXPECT_TRUE(displays().empty());
}

TEST_F(ShareHUDTest, ThePanelIsCentredWithTheSentText) {
    ShareHUDViewController controller;
    const auto view = controller.view();
    ASSERT_EQ(view->subviews().size(), 1u);
    const auto panel = view->subviews()[0];
    EXPECT_EQ(panel->frame(), (cg::Rect{(768 - 122) / 2.0, (1024 - 100) / 2.0, 122, 100}));
    ASSERT_EQ(panel->subviews().size(), 2u);
    // The picture and the label are checked by their bottom edges, which do not depend on image or
    // font height.
    EXPECT_EQ(panel->subviews()[0]->frame().maxY(), 52);
    auto label = std::dynamic_pointer_cast<ui::Label>(panel->subviews()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Sent!");
    EXPECT_EQ(label->frame().maxY(), 80);
}

TEST_F(ShareHUDTest, ATurnOfTheStatusBarKeepsItUpright) {
    ShareHUDViewController controller;
    const auto view = controller.view();
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    // Posted by hand, as this is the message the controller listens for.
    ns::NotificationCenter::defaultCenter()->post(ui::ApplicationDidChangeStatusBarOrientationNotification);
    EXPECT_EQ(view->bounds().size, (cg::Size{1024, 768}));
    // The angle is read back from the matrix, where a is its cosine and b its sine: a quarter
    // turn.
    EXPECT_NEAR(std::atan2(view->transform().b, view->transform().a), M_PI / 2, 1e-6);
}

}  // namespace
