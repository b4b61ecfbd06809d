/*
 * Drives the whole application through its delegate and checks what start-up, page opening, URL
 * handling and migration leave on the screen. Tests launch first, then change the model or call
 * the delegate, let the queued work settle, and read the navigation stack, the alert windows or
 * the activity indicator. Those that need the organizer on top dismiss the upsell page before
 * going on.
 */
#include <gtest/gtest.h>

#include "app/Classes/control/commands/migration_progress.h"
#include "app/Classes/control/services/brelk_kpx_strings.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/model/tests/package_files.h"
#include "app/Classes/tests/app_shell_fixture.h"
#include "app/Classes/view/application_launch_controller.h"
#include "app/Classes/view/organizer_view_controller.h"
#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "app/Classes/view/upsell/plumo_upsell_view_controller.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "testing/app/visible_alerts.h"
#include "platform/uikit/window.h"

namespace {

class BrelkAppDelegateTest : public AppShellTest {
protected:
    // Alert windows of the platform's alert view on screen.
    static std::size_t alertWindows() {
        // Windows below the alert level, such as the application's own, are left out, so the count
        // does not depend on how many of those are on screen.
        std::size_t n = 0;
        for (const auto& w : ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen()))
            if (w->windowLevel() >= ui::WindowLevelAlert) ++n;
        return n;
    }
    // A page put in place as opening one does, and taken away as closing does.
    void openPage() {
        page = PageInstance::fetchPageAtPath(package_testing::freshFolder("page"), nullptr);
        // Ends this helper before a null page is dereferenced below for its edit state.
        ASSERT_TRUE(page);
        Model::instance()->setSketchBeingEdited(page);
        Model::instance()->setSketchEditingState(page->editState());
        settle();
    }
    // Undoes openPage in reverse order: the editing state goes first, then the page it came from.
    void closePage() {
        Model::instance()->setSketchEditingState(nullptr);
        Model::instance()->setSketchBeingEdited(nullptr);
        settle();
    }
    // Held by the fixture, so the page outlives closePage and is released when another is opened
    // or the test ends.
    std::shared_ptr<PageInstance> page;
};

TEST_F(BrelkAppDelegateTest, AFreshLaunchShowsTheOrganizerWithTheUpsellPushedUntilViewed) {
    launch();
    ASSERT_TRUE(nav());
    ASSERT_TRUE(Model::instance());
    EXPECT_EQ(kpx::HostStrings(), BrelkKPXStrings::stringsInstance());
    // Asserted, not just expected, because the next check indexes the stack: the organizer lies at
    // 0 with the upsell above it.
    ASSERT_EQ(depth(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<OrganizerViewController>(nav()->viewControllers()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<PlumoUpsellViewController>(top()));
    dismissUpsell();
    EXPECT_EQ(depth(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<OrganizerViewController>(top()));
}

TEST_F(BrelkAppDelegateTest, TheDrawingScreenIsPushedOnlyOverTheOrganizerAndPoppedOnlyFromTheTop) {
    launch();
    // With the upsell on top an opened page is not pushed, and closing it pops nothing.
    openPage();
    EXPECT_TRUE(std::dynamic_pointer_cast<PlumoUpsellViewController>(top()));
    closePage();
    EXPECT_TRUE(std::dynamic_pointer_cast<PlumoUpsellViewController>(top()));
    dismissUpsell();
    openPage();
    // The organizer and the drawing screen. The page opened earlier under the upsell has left
    // nothing behind on the stack.
    ASSERT_EQ(depth(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<SketchViewController>(top()));
    closePage();
    EXPECT_EQ(depth(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<OrganizerViewController>(top()));
}

TEST_F(BrelkAppDelegateTest, AFileURLIsRefusedWithAnAlertAndOtherURLsSilently) {
    launch();
    dismissUpsell();
    auto app = ui::Application::sharedApplication();
    EXPECT_FALSE(app->handleOpenURL("https://www.tavex.com/dorvo"));
    // Counted before the file URL is tried, so the one alert found afterwards can only come from
    // that second refusal.
    EXPECT_EQ(alertWindows(), 0u);
    EXPECT_FALSE(app->handleOpenURL("file:///tmp/Sketch.dorvo"));
    EXPECT_EQ(alertWindows(), 1u);
    // A shown alert keeps itself until a button is pressed.
    dismissVisibleAlerts();
    settle();
    EXPECT_EQ(alertWindows(), 0u);
}

TEST_F(BrelkAppDelegateTest, ATestRunGetsABareWindowAndNoStartUp) {
    // The registration is shared by the whole process and outlasts a test, so without this the
    // last check could see strings that this launch did not register.
    kpx::RegisterHostStrings(nullptr);  // an earlier launch in this process registered them
    launch({"-XCTest"});
    EXPECT_TRUE(delegate->isTesting());
    EXPECT_FALSE(nav());
    EXPECT_FALSE(Model::instance());
    EXPECT_FALSE(kpx::HostStrings());
}

TEST_F(BrelkAppDelegateTest, AMigrationThatEndsEarlyKeepsItsIndicatorUntilTheResumedRunEnds) {
    launch();
    dismissUpsell();
    auto progress = std::make_shared<MigrationProgress>();
    // The progress is handed over before the indicator is shown, while its total is still unset.
    delegate->setMigrationProgress(progress);
    delegate->showActivityBlocker();
    settle();
    ASSERT_TRUE(KPXActivityBlocker::isShowing());
    // Looks the indicator up afresh on each call, so every check reads the text shown at that
    // moment.
    auto message = [] { return KPXActivityBlocker::current()->label()->text(); };
    // A count of zero done is never shown.
    progress->setTotal(3);
    progress->setCompleted(0);
    EXPECT_EQ(message(), ApplicationLaunchController::migratingString());
    delegate->observeMigrationProgress();
    // The first count above zero replaces the general text with one that names both numbers, here
    // 1 and 3.
    progress->setCompleted(1);
    EXPECT_EQ(message(), ApplicationLaunchController::migratingProgressString(1, 3));
    EXPECT_NE(message().find("1 of 3"), std::string::npos);
    // Ended early: the indicator stays and the progress is kept.
    delegate->migrateFinished();
    settle();
    EXPECT_TRUE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(delegate->migrationProgress(), progress);
    // The resumed run completes: the indicator goes.
    progress->setCompleted(3);
    delegate->migrateFinished();
    settle();
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_FALSE(delegate->migrationProgress());
}

}  // namespace
