/*
 * Checks how errors become alerts and how the shared presenter slot behaves. Errors go to a
 * presenter, which opens an alert on a window of its own, and shownAlerts finds those alerts again
 * by walking the application's windows. The titles and buttons come from the registered host
 * strings, which the fixture replaces with test answers and translations. The screen, application,
 * run loop, presenter slot and host strings are global, so the fixture sets them up or clears them
 * around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_alert_error_presenter.h"
#include "framework/Classes/services/kpx_error_presenter.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/alert_view.h"
#include "platform/uikit/application.h"
#include "platform/uikit/screen.h"

namespace {

// The alerts on screen, oldest first.
std::vector<std::shared_ptr<ui::AlertView>> shownAlerts() {
    std::vector<std::shared_ptr<ui::AlertView>> alerts;
    for (auto& window : ui::Application::sharedApplication()->windows()) {
        // Ordinary windows, such as the fixture's page, are passed over by their level, and an
        // alert whose window is hidden counts as closed.
        if (window->isHidden() || window->windowLevel() != ui::WindowLevelAlert) continue;
        for (auto& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view)) alerts.push_back(alert);
    }
    return alerts;
}

class ErrorPresenterTest : public testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().useManualClock(0);
        ui::Screen::resetForTesting();
        ui::Application::resetForTesting();
        kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>());
        // A visible key window below the alerts, as in a running application; the tests compare
        // frames with it.
        page = ui::Window::make(ui::Screen::mainScreen()->bounds());
        page->makeKeyAndVisible();
    }
    void TearDown() override {
        // The loop walks a list copied beforehand, so closing an alert may change the
        // application's windows without disturbing it.
        for (auto& alert : shownAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        KPXErrorPresenter::setInstance(nullptr);
        kpx::RegisterHostStrings(nullptr);
        ns::RunLoop::main().resetForTesting();
    }

    // Built before SetUp and destroyed after TearDown, so its translation lookup covers the whole
    // test.
    kpx::testing::TextsForTesting texts;
    ui::WindowPtr page;
};

// The slot starts empty, holds whichever presenter was installed last and can be emptied with
// null. Making a presenter through alertPresenter or nullPresenter does not install it.
TEST_F(ErrorPresenterTest, TheSlotHoldsTheInstalledPresenter) {
    EXPECT_EQ(KPXErrorPresenter::instance(), nullptr);
    auto alert = KPXErrorPresenter::alertPresenter();
    EXPECT_NE(std::dynamic_pointer_cast<KPXAlertErrorPresenter>(alert), nullptr);
    EXPECT_NE(KPXErrorPresenter::alertPresenter(), alert);  // a new one each time
    KPXErrorPresenter::setInstance(alert);
    EXPECT_EQ(KPXErrorPresenter::instance(), alert);
    auto null = KPXErrorPresenter::nullPresenter();
    EXPECT_NE(std::dynamic_pointer_cast<KPXNullErrorPresenter>(null), nullptr);
    KPXErrorPresenter::setInstance(null);
    EXPECT_EQ(KPXErrorPresenter::instance(), null);
    // The null presenter takes the error and shows nothing.
    null->presentError(ns::Error::make("Other", 1));
    EXPECT_TRUE(shownAlerts().empty());
    KPXErrorPresenter::setInstance(nullptr);
    EXPECT_EQ(KPXErrorPresenter::instance(), nullptr);
}

TEST_F(ErrorPresenterTest, AlertsTakeTheErrorsTitleOrTheHostsDefault) {
    // The key is given without its default text. The button would read OK, the part after the
    // equals sign, but the translation found under this key wins.
    texts.translate("$$$/Application/ErrorDialog/OK", "D'accord");
    auto presenter = KPXErrorPresenter::alertPresenter();
    // The first two errors carry no title, so the host's default, Error, is used. The third has
    // its own title and an underlying error, whose text io follows the message on a new line.
    const struct {
        ns::ErrorPtr error;
        std::string title;
        std::string message;
    } cases[] = {
        {ns::Error::make("Other", 2, {{ns::NSLocalizedDescriptionKey, "Disk full"}}), "Error", "Disk full"},
        {kpx::NSCommandFailed("$$$/BeginStrokeHandler/Failed=Could not draw", nullptr), "Error", "Could not draw"},
        {kpx::NSCommandFailed("$$$/Save/Failed=Could not save", "$$$/Save/Title=Saving", kpx::NSLogicError("io")),
         "Saving", "Could not save\nio"},
    };
    for (const auto& c : cases) presenter->presentError(c.error);
    auto alerts = shownAlerts();
    // Stops the test on a wrong count, since the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(alerts.size(), std::size(cases));  // one new alert per error
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(alerts[i]->title(), cases[i].title);
        EXPECT_EQ(alerts[i]->message(), cases[i].message);
        EXPECT_EQ(alerts[i]->numberOfButtons(), 1);
        EXPECT_EQ(alerts[i]->cancelButtonIndex(), 0);
        EXPECT_EQ(alerts[i]->buttonTitleAtIndex(0), "D'accord");
        // The alert has no live delegate, so closing it cannot depend on one.
        EXPECT_TRUE(alerts[i]->delegate().expired());
    }
    // The newest alert has the keys; pressing its button hands them back.
    EXPECT_TRUE(alerts.back()->alertWindow()->isKeyWindow());
    alerts.back()->buttons()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Of the three alerts, pressing the button closes only its own and leaves two.
    EXPECT_EQ(shownAlerts().size(), std::size(cases) - 1);
}

// The whole path at once: the error is reported through the slot rather than to a presenter at
// hand, and the text after the equals sign becomes the message.
TEST_F(ErrorPresenterTest, ACommandFaultReportedThroughTheInstalledPresenterBecomesAnAlert) {
    KPXErrorPresenter::setInstance(KPXErrorPresenter::alertPresenter());
    KPXErrorPresenter::instance()->presentError(kpx::NSCommandFailed(
        "$$$/CommandRename/FailedDuplicateName=Duplicate, please enter a different name.", nullptr));
    auto alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Error");
    EXPECT_EQ(alerts[0]->message(), "Duplicate, please enter a different name.");
    // The page was made with the main screen's bounds, so the alert's window covers the whole
    // screen.
    EXPECT_EQ(alerts[0]->alertWindow()->frame(), page->frame());
}

TEST_F(ErrorPresenterTest, NothingToShowOrNowhereToShowIt) {
    auto presenter = KPXErrorPresenter::alertPresenter();
    // A null error is accepted and opens no alert.
    presenter->presentError(nullptr);
    EXPECT_TRUE(shownAlerts().empty());

    // Before the host registers its strings there is no default title; the alert can still be closed.
    kpx::RegisterHostStrings(nullptr);
    presenter->presentError(ns::Error::make("Other", 2, {{ns::NSLocalizedDescriptionKey, "Disk full"}}));
    auto alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "");
    EXPECT_EQ(alerts[0]->message(), "Disk full");
    EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
    // Without host strings the title is empty, but the button must still have some text. The
    // wording is left open.
    EXPECT_FALSE(alerts[0]->buttonTitleAtIndex(0).empty());
}

}  // namespace
