/*
 * Checks the confirmation alert against the activity blocker on a headless host. A small fake
 * command counts its runs and answers through the alert's responder, either during the invocation
 * or when a test tells it to. The tests press a button through the fixture and then compare the
 * alert's phase with what the blocker shows. Because hiding is queued on the run loop, the host
 * must run until idle before the blocker's end can be seen.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/Classes/view/components/command_confirmation_alert.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"

namespace {

// A command with a responder it answers at once, later, or never.
struct Command {
    std::shared_ptr<ns::Object> target = std::make_shared<ns::Object>();
    std::shared_ptr<KPXCommandResponder> responder;
    bool answersAtOnce = false;
    int runs = 0;

    // The selector captures this object, so the command must outlive its invocation, and
    // `responder` must be set before a run that answers at once.
    std::shared_ptr<Invocation> invocation() {
        target->registerSelector("perform", [this] {
            ++runs;
            if (answersAtOnce) responder->result(ns::Variant());
        });
        return Invocation::invocationWithTarget(target, "perform");
    }
};

class CommandConfirmationAlertTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow();
        // The window has to be key before show(), which is when the alert remembers it.
        window->makeKeyAndVisible();
        // The part after the equals sign is the text the tests expect to see.
        alert = CommandConfirmationAlert::alertWithTitle("$$$/Test/Title=Delete Files", "$$$/Test/Message=Delete them?",
                                                         "$$$/Test/Cancel=Cancel", "$$$/Test/Ok=Delete");
        command.responder = alert->responder();
    }
    void TearDown() override {
        if (alert && alert->isVisible()) alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        // The blocker is shared by the whole process, so it is taken down here lest it leak into
        // the next test; running until idle also uses up a hide still in the queue.
        KPXActivityBlocker::hide();
        host.runUntilIdle();
    }
    void press(int index) {
        alert->show();
        host.runUntilIdle();
        // What the pressed button does: the delegate hears of the click, then the alert goes.
        alert->alertViewClickedButtonAtIndex(*alert, index);
        // The click handler only runs the command, so the alert is dismissed separately.
        alert->dismissWithClickedButtonIndex(index, false);
    }

    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<CommandConfirmationAlert> alert;
    Command command;
};

}  // namespace

TEST_F(CommandConfirmationAlertTest, TextsAreLocalisedAndTheAlertIsItsOwnDelegate) {
    EXPECT_EQ(alert->title(), "Delete Files");
    EXPECT_EQ(alert->message(), "Delete them?");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex()), "Cancel");
    EXPECT_EQ(alert->buttonTitleAtIndex(alert->firstOtherButtonIndex()), "Delete");
    // The delegate is held weakly, hence the lock() before comparing addresses.
    EXPECT_EQ(alert->delegate().lock().get(), static_cast<ui::AlertViewDelegate*>(alert.get()));
    alert->show();
    EXPECT_EQ(alert->keyWindow(), window);
}

TEST_F(CommandConfirmationAlertTest, AButtonWithoutACommandOnlyDismisses) {
    // The command sits on the cancel button while the other one is pressed: it must not run, yet
    // it is dropped with the click.
    alert->onCancel(command.invocation(), true);
    press(alert->firstOtherButtonIndex());
    EXPECT_EQ(command.runs, 0);
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(alert->phase(), CommandConfirmationAlert::kNothingRun);
    EXPECT_FALSE(alert->cancelCommand());
}

TEST_F(CommandConfirmationAlertTest, ABusyCommandAnsweringAtOnceNeverShowsTheBlocker) {
    // The answer arrives inside invoke(), so the phase is already kOutcomeReceived when the click
    // handler considers the blocker.
    command.answersAtOnce = true;
    alert->onOk(command.invocation(), true);
    press(alert->firstOtherButtonIndex());
    EXPECT_EQ(command.runs, 1);
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(alert->phase(), CommandConfirmationAlert::kOutcomeReceived);
    EXPECT_FALSE(alert->okCommand());
}

TEST_F(CommandConfirmationAlertTest, ABusyCommandAnsweringLaterHidesTheBlockerOnTheNextPass) {
    alert->onCancel(command.invocation(), true);
    alert->setActivityMessage("Deleting...");
    press(alert->cancelButtonIndex());
    EXPECT_EQ(command.runs, 1);
    EXPECT_TRUE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(alert->phase(), CommandConfirmationAlert::kBlockerShown);

    // A fault ends the wait just as a result would. The phase changes at once, but the blocker
    // stays up until the queued hide runs.
    command.responder->fault(ns::Error::make("Test", 1));
    EXPECT_EQ(alert->phase(), CommandConfirmationAlert::kOutcomeReceived);
    EXPECT_TRUE(KPXActivityBlocker::isShowing());
    alert.reset();  // the alert may be gone by then
    host.runUntilIdle();
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
}

TEST_F(CommandConfirmationAlertTest, ACommandWithoutTheBusyFlagNeverTouchesTheBlocker) {
    // Raised by the test and not by the alert, whose phase never becomes kBlockerShown; the
    // outcome must therefore leave this blocker standing.
    KPXActivityBlocker::show(window);
    alert->onOk(command.invocation(), false);
    press(alert->firstOtherButtonIndex());
    command.responder->result(ns::Variant());
    host.runUntilIdle();
    EXPECT_TRUE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(alert->phase(), CommandConfirmationAlert::kOutcomeReceived);
}

// Leaves a picture of the shown alert for a look by eye; checks only that the panel lightened the dimmed
// screen in the middle.
TEST_F(CommandConfirmationAlertTest, RendersOverTheScreen) {
    alert->show();
    host.step(1.0);
    const auto image = host.snapshotScreen();
    ASSERT_TRUE(image);
    // The picture is written only when the environment variable names a folder; the pixel check
    // runs either way.
    if (const char* folder = std::getenv("DORVO_RENDER_DIR")) {
        ns::writeFileAtomically(std::string(folder) + "/command_confirmation_alert.png", *image->pngData());
    }
    const auto centre = image->pixel(image->width() / 2, image->height() / 2);
    // A point near the screen's corner, outside the panel, stands for the dimmed background; the
    // sums of red, green and blue are compared as brightness.
    const auto corner = image->pixel(2, 2);
    EXPECT_GT(centre[0] + centre[1] + centre[2], corner[0] + corner[1] + corner[2]);
}
