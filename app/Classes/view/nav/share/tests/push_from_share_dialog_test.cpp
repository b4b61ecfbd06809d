/*
 * Follows a push to the desktop from a tap in the share dialog to its outcome: one extra window
 * and one analytics id on success, one error on failure, and none of these when sign-in is given
 * up. The push command is replaced by a recorder, so a test ends an upload itself by calling the
 * stored completion. The tests share sendToVectrane, which taps the button and then runs the
 * queue.
 */
#include <gtest/gtest.h>

#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/control/commands/push_to_desktop_command.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "app/Classes/view/nav/share/tests/share_header_fixture.h"
#include "app/Classes/view/components/share_hud.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/screen.h"
#include "testing/app/recording_account_services.h"
#include "testing/app/recording_error_presenter.h"

namespace page_command_testing {
namespace {

// The push needs the framework's account and a saved document, so this stage is the page commands' one.
class PushFromShareDialogTest : public PageCommandTest {
protected:
    void SetUp() override {
        PageCommandTest::SetUp();
        signIn.attach(account);
        window = host.makeWindow();
        window->makeKeyAndVisible();
        header = std::make_shared<share_testing::FakeHeader>();
        window->addSubview(header->header);
        dialog = NavShareDialog::make(header);
        auto sketch = makeDocument("/Sketch.dorvo", 1);
        EditPageCommand::performWithPage(sketch);
        // A fatal failure in SetUp keeps the test body from running, so no test starts without a
        // page being edited.
        ASSERT_NE(model->sketchEditingState(), nullptr);
        // Opening the page may record events of its own; with those cleared, the tests can compare
        // the whole list of ids.
        analytics->clear();
    }
    void TearDown() override {
        host.step(3);
        dialog.reset();
        window.reset();
        PageCommandTest::TearDown();
    }
    void sendToVectrane() {
        dialog->showShareDialogView(true, false);
        // Converting to a null view gives window coordinates, which the tap is given in.
        const cg::Rect frame = dialog->view()->sendToVNButton()->convertRectToView(
            dialog->view()->sendToVNButton()->bounds(), nullptr);
        host.tap(window, {frame.midX(), frame.midY()});
        EXPECT_FALSE(dialog->isDialogShowing());
        runQueue();
    }
    // The "Sent!" displays on screen.
    std::size_t sentDisplays() {
        // Counts by exclusion: a visible window other than the test's own that has at least one
        // subview. Another window with content would therefore raise the count too.
        std::size_t count = 0;
        for (const auto& w : ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen()))
            if (w != window && !w->subviews().empty()) ++count;
        return count;
    }

    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<share_testing::FakeHeader> header;
    std::shared_ptr<NavShareDialog> dialog;
    RecordingAccountService::Installed signIn;
    RecordingPushToDesktopCommand::Installed desktop;
    RecordingErrorPresenter::Installed alerts;
};

TEST_F(PushFromShareDialogTest, AnUploadShowsSentAndCountsOnce) {
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    sendToVectrane();
    ASSERT_EQ(desktop->requests.size(), 1u);
    // Nothing is displayed or recorded while the request is pending; both wait for the completion
    // with a null error.
    EXPECT_EQ(sentDisplays(), 0u);
    EXPECT_TRUE(analytics->ids().empty());
    desktop->requests[0].completion(nullptr);
    EXPECT_EQ(sentDisplays(), 1u);
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"PushToVectrane"});
}

TEST_F(PushFromShareDialogTest, AFailedUploadShowsOnlyTheCommandsError) {
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    sendToVectrane();
    ASSERT_EQ(desktop->requests.size(), 1u);
    desktop->requests[0].completion(ns::Error::make("Upload", 5));
    EXPECT_EQ(sentDisplays(), 0u);
    EXPECT_TRUE(analytics->ids().empty());
    EXPECT_EQ(alerts->errors.size(), 1u);
}

TEST_F(PushFromShareDialogTest, NoSignInMeansNoPushAndNoSent) {
    // The account isn't set to signed in here, unlike in the two tests above, so the tap leads to
    // a sign-in request first.
    sendToVectrane();
    ASSERT_EQ(signIn->signInCount(), 1u);
    signIn.finish(0, false);  // the user gave up: still signed out
    runQueue();
    host.step(0.5);
    EXPECT_TRUE(desktop->requests.empty());
    EXPECT_EQ(sentDisplays(), 0u);
    EXPECT_TRUE(analytics->ids().empty());
    EXPECT_TRUE(alerts->errors.empty());
}

}  // namespace
}  // namespace page_command_testing
