/*
 * Checks the launch screen: the picture it picks for a device and frame, its progress text, and
 * the moment it gives way to the organizer. The controller sits at the root of a navigation
 * controller with the activity blocker showing over it, and setting a model as the shared instance
 * makes the organizer take its place.
 */
#include <gtest/gtest.h>

#include "app/Classes/model/model.h"
#include "app/Classes/view/application_launch_controller.h"
#include "app/Classes/view/organizer_view_controller.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/screen.h"

namespace {

class LaunchScreen : public ::testing::Test {
protected:
    // Puts back the global state the tests change: blocker, model and idiom. The blocker goes
    // first and the host is stepped while the model is still set, because an organizer may hold
    // work back until the indicator is gone.
    void TearDown() override {
        KPXActivityBlocker::hide();
        host.step(1);
        Model::setInstance(nullptr);
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
    }
    host::HeadlessHost host;
};

TEST_F(LaunchScreen, ThePictureFollowsTheDeviceAndTheFrame) {
    // The pad chooses by orientation, the phone by its longer side: 320 x 568 and 568 x 320 give
    // the same picture, and so do both forms of 480.
    const struct {
        int idiom;
        cg::Size size;
        const char* image;
    } cases[] = {
        {kpx::kUserInterfaceIdiomPad, {768, 1024}, "Default-Portrait.png"},
        {kpx::kUserInterfaceIdiomPad, {1024, 768}, "Default-Landscape.png"},
        {kpx::kUserInterfaceIdiomPhone, {320, 568}, "Default-568h.png"},
        {kpx::kUserInterfaceIdiomPhone, {568, 320}, "Default-568h.png"},
        {kpx::kUserInterfaceIdiomPhone, {320, 480}, "Default.png"},
        {kpx::kUserInterfaceIdiomPhone, {480, 320}, "Default.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        kpx::UIDeviceSetUserInterfaceIdiom(c.idiom);
        auto controller = ApplicationLaunchController::createController();
        // The name is worked out from the view's frame, so the frame is set first.
        controller->view()->setFrame({{0, 0}, c.size});
        EXPECT_EQ(controller->updateLaunchImageName(), c.image);
        controller->viewWillLayoutSubviews();
        EXPECT_TRUE(controller->launchImage()->image());
        // The image view is itself the controller's view, not a subview of it.
        EXPECT_EQ(controller->launchImage(), controller->view());
    }
}

TEST_F(LaunchScreen, OnlyAModelReplacesItWithTheOrganizer) {
    auto window = host.makeWindow();
    auto launch = ApplicationLaunchController::createController();
    auto nav = ui::NavigationController::make(launch);
    ui::setRootViewController(window, nav);
    host.step(0.5);
    EXPECT_TRUE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(KPXActivityBlocker::current()->label()->text(), ApplicationLaunchController::migratingString());
    // A failed start-up leaves no model: the screen stays.
    Model::setInstance(nullptr);
    EXPECT_EQ(nav->topViewController(), launch);
    Model::setInstance(Model::createWithStorage(nullptr));
    // A count of one means the organizer replaced the launch screen instead of being pushed over
    // it, so there is nothing to go back to. The host is not stepped in between: the change
    // happens within setInstance.
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    auto organizer = std::dynamic_pointer_cast<OrganizerViewController>(nav->topViewController());
    ASSERT_TRUE(organizer);
    // It runs the first-launch pop-ups only once the indicator has gone.
    EXPECT_TRUE(organizer->pendingDidBecomeActive());
}

TEST_F(LaunchScreen, TheProgressTextCountsDoneOfTotal) {
    const std::string text = ApplicationLaunchController::migratingProgressString(2, 7);
    EXPECT_EQ(text, ApplicationLaunchController::migratingString() + "\n2 of 7");
}

}  // namespace
