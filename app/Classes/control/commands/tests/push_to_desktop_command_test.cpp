/*
 * Checks the command that sends the open page to the desktop: it signs in if necessary, saves the
 * page, and hands a copy of the packed file to a push request. Recorders stand in for sign-in,
 * upload and error alerts, so a test decides how each one ends by calling finish or completion
 * itself. The responder hears nothing until the upload completes or a step fails. Each request has
 * to give up its temporary file and its place in the shared request set, whatever the outcome.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/control/commands/push_to_desktop_command.h"
#include "app/Classes/control/commands/tests/page_command_test_support.h"
#include "testing/app/recording_account_services.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_operations.h"
#include "testing/app/recording_error_presenter.h"

namespace page_command_testing {
namespace {

class PushToDesktopTest : public PageCommandTest {
protected:
    void SetUp() override {
        PageCommandTest::SetUp();
        // Needs the account that the base SetUp creates, so it cannot come earlier.
        signIn.attach(account);
    }
    // Hides the base helper of the same name that takes a path and a figure count; tests here
    // share one fixed document with 1 figure.
    void openDocument() {
        auto sketch = makeDocument("/Sketch.dorvo", 1);
        EditPageCommand::performWithPage(sketch);
        ASSERT_NE(model->sketchEditingState(), nullptr);
    }
    void push() { PushToDesktopCommand::pushToVectraneWithResponder(responder); }

    RecordingAccountService::Installed signIn;
    RecordingPushToDesktopCommand::Installed desktop;
    RecordingErrorPresenter::Installed alerts;
};

TEST_F(PushToDesktopTest, SignedInSavesCopiesAndPushesThePage) {
    openDocument();
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    strokeOpenPage();
    push();
    runQueue();
    ASSERT_EQ(desktop->requests.size(), 1u);
    const auto& request = desktop->requests[0];
    EXPECT_EQ(request.name, "Sketch.dorvo");
    EXPECT_EQ(request.mimeType, "application/vnd.tavex.dorvo");
    EXPECT_EQ(request.application, 1);
    EXPECT_TRUE(request.fileExisted);
    EXPECT_EQ(packedFigureCount("/Sketch.dorvo"), 2);  // the stroke was saved before the copy
    // The queue is empty, yet no result has been reported: success waits for the upload's
    // completion, called next.
    EXPECT_EQ(responder->results, 0);
    request.completion(nullptr);
    EXPECT_EQ(responder->results, 1);
    // fileExisted was true when the request was made, so the copy is deleted by the completion and
    // not before.
    EXPECT_FALSE(std::filesystem::exists(request.path));
    EXPECT_TRUE(PushToDesktopResponder::pushRequestSet().empty());
    EXPECT_NE(model->sketchEditingState(), nullptr);
}

TEST_F(PushToDesktopTest, AFailedUploadReachesTheFaultAndIsPresented) {
    openDocument();
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    push();
    runQueue();
    ASSERT_EQ(desktop->requests.size(), 1u);
    // A failed upload must clean up just like a successful one, and its error goes both to the
    // responder and to the alert.
    desktop->requests[0].completion(ns::Error::make("Upload", 5));
    ASSERT_EQ(responder->faults.size(), 1u);
    EXPECT_EQ(responder->faults[0]->domain(), "Upload");
    EXPECT_EQ(alerts->errors.size(), 1u);
    EXPECT_EQ(responder->results, 0);
    EXPECT_FALSE(std::filesystem::exists(desktop->requests[0].path));
    EXPECT_TRUE(PushToDesktopResponder::pushRequestSet().empty());
}

TEST_F(PushToDesktopTest, AFailedSaveReachesTheFaultWithoutAPush) {
    openDocument();
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    strokeOpenPage();
    // Returning 0 lets a step through, so only writes fail. The save then ends before a copy
    // exists, and no request is made.
    ns::FileFaults::setHook([](ns::fileops::Op step) { return step == ns::fileops::Op::Write ? ENOSPC : 0; });
    push();
    runQueue();
    ns::FileFaults::clear();
    EXPECT_TRUE(desktop->requests.empty());
    ASSERT_EQ(responder->faults.size(), 1u);
    EXPECT_EQ(alerts->errors.size(), 1u);
    EXPECT_EQ(responder->results, 0);
    EXPECT_TRUE(PushToDesktopResponder::pushRequestSet().empty());
}

TEST_F(PushToDesktopTest, SignedOutSignsInAndGoesOnOnlyWhenSignedIn) {
    openDocument();
    push();
    ASSERT_EQ(signIn->signInCount(), 1u);
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSigningIn);
    signIn.finish(0, false);  // cancelled: still signed out
    runQueue();
    // A cancelled sign-in ends the push quietly, as neither a result nor a fault.
    EXPECT_TRUE(desktop->requests.empty());
    EXPECT_EQ(responder->results, 0);
    EXPECT_TRUE(responder->faults.empty());

    push();
    ASSERT_EQ(signIn->signInCount(), 2u);
    // Index 1 is the second sign-in. Its success carries the waiting push on without another call
    // to push.
    signIn.finish(1, true);
    runQueue();
    EXPECT_EQ(desktop->requests.size(), 1u);
    desktop->requests[0].completion(nullptr);
    EXPECT_EQ(responder->results, 1);
}

TEST_F(PushToDesktopTest, NothingHappensWhileSigningInOrWithoutAPage) {
    // Signed in already, so the missing page is the only thing that stops this first push.
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    push();  // no page
    openDocument();
    account->setAuthenticationState(KPXAccountModel::kSigningIn);
    push();
    // Checked before runQueue, which would finish a wrongly scheduled task and hide it.
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0);
    runQueue();
    EXPECT_EQ(signIn->signInCount(), 0u);
    EXPECT_TRUE(desktop->requests.empty());
    EXPECT_EQ(responder->results, 0);
    EXPECT_TRUE(responder->faults.empty());
}

TEST_F(PushToDesktopTest, TheSaveIsNotCancelledByTheBackground) {
    openDocument();
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    push();
    // Falls between scheduling and running, the moment when a task that gives way to suspension
    // would be cancelled and no request would follow.
    KPXModelTaskQueue::mainQueue()->prepareAllTasksForSuspend();
    runQueue();
    EXPECT_EQ(desktop->requests.size(), 1u);
    // Completing the request empties the static request set for the tests that follow.
    desktop->requests[0].completion(nullptr);
}

}  // namespace
}  // namespace page_command_testing
