/*
 * Gives the share tests a window, a root view controller and a header whose answers they can set.
 * FakeHeader replies to the dialog from its public fields and keeps counts, so a test changes a
 * field, acts, and reads the counts afterwards. ShareHeaderTest puts the header into the window
 * and records URLs the application is asked to open. It also changes process-wide settings, which
 * TearDown resets so that they don't reach the next test.
 */
#pragma once
// A stand-in header for the share dialog and the share sheet: a 1024-point strip with a 44-point bar and
// a share button at its right end, in a key window of the headless host, with the flags the header would
// keep, a recording delegate and a page named "Sunny day" open over the command tests' model.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/view/nav/share/nav_share_dialog.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "platform/uikit/application.h"
#include "platform/uikit/mail_compose_view_controller.h"
#include "platform/uikit/photo_library.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/view_controller.h"
#include "platform/uikit/window.h"
#include "testing/app/named_file.h"
#include "testing/app/visible_alerts.h"

namespace share_testing {

// Only requests to compose mail are counted. The other overrides do nothing, so a test can't learn
// from this delegate whether they were called.
class RecordingNavBarDelegate : public NavBarDelegate {
public:
    void composeEmail() override { ++mails; }
    void chooseImageFromFilePicker() override {}
    void closeSketchView() override {}
    void showFullScreen(bool) override {}
    void coverScreenWithButton(const std::shared_ptr<ui::Button>&) override {}
    void didTapColorCaptureButton() override {}
    int mails = 0;
};

class FakeHeader : public NavShareDialogHost {
public:
    FakeHeader() {
        header = ui::View::make({0, 0, 1024, 300});
        bar = ui::View::make({0, 0, 1024, 44});
        // The button spans 960 to 1004, which leaves 20 points to the header's right edge.
        button = std::make_shared<ui::Button>(cg::Rect{960, 0, 44, 44});
        bar->addSubview(button);
        header->addSubview(bar);
    }
    ui::ViewPtr shareAnchorView() override { return header; }
    // This frame is in the bar's coordinates. The bar starts at the header's origin, so the
    // numbers hold in the header too; a bar placed elsewhere would need a conversion.
    cg::Rect shareButtonFrame() override { return button->frame(); }
    cg::Rect shareParentBounds() override { return parentBounds; }
    std::shared_ptr<ui::ViewController> shareOwningViewController() override { return owner; }
    std::shared_ptr<ui::Button> shareButton() override { return button; }
    ui::ViewPtr headerBar() override { return bar; }
    bool isFullScreenAnimationInProgress() override { return animating; }
    bool isNavHeaderVisible() override { return visible; }
    bool commitOpenTitleEdit() override {
        // Counted before the answer is given, so a refused commit is counted as well.
        ++commits;
        return commitAccepted;
    }
    std::shared_ptr<NavBarDelegate> shareNavBarDelegate() override { return delegate; }
    // Keeps each change in order, so a repeated notification would show up as well as a wrong one.
    void sharePopoverShowingChanged(bool showing) override { popoverChanges.push_back(showing); }

    ui::ViewPtr header, bar;
    std::shared_ptr<ui::Button> button;
    // Independent of the header view's frame: a test that imitates a new layout has to set both.
    cg::Rect parentBounds{0, 0, 1024, 768};
    std::shared_ptr<ui::ViewController> owner;
    std::shared_ptr<RecordingNavBarDelegate> delegate = std::make_shared<RecordingNavBarDelegate>();
    bool animating = false;
    bool visible = true;
    bool commitAccepted = true;
    int commits = 0;
    std::vector<bool> popoverChanges;
};

class ShareHeaderTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        window = host.makeWindow();
        window->makeKeyAndVisible();
        owner = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, owner);
        header = std::make_shared<FakeHeader>();
        header->owner = owner;
        owner->view()->addSubview(header->header);
        model->setDocumentBeingEdited(std::make_shared<KPXDocument>(std::make_shared<NamedFile>("Sunny day.dvo"), nullptr));
        auto application = ui::Application::sharedApplication();
        // The handler captures this fixture, while the shared application may outlive it, so
        // TearDown must remove it. Returning true reports the URL as opened.
        application->setOpenURLHandler([this](const std::string& url) {
            openedURLs.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        dismissVisibleAlerts();
        KPXActivityBlocker::hide();
        // A controller still presented is dismissed before the host steps, so that the dismissal
        // can finish while the window and its owner exist.
        if (owner && owner->presentedViewController()) owner->dismissViewControllerAnimated(false);
        host.step(2);
        ui::Application::sharedApplication()->setOpenURLHandler(nullptr);
        // These overrides are global. Left in place, an old system version or a phone idiom would
        // change the outcome of later tests.
        kpx::SetCurrentOSMajorVersionForTesting(0);
        ui::MailComposeViewController::setCanSendMailForTesting(std::nullopt);
        ui::setPhotoLibraryAuthorizationStatusForTesting(std::nullopt);
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        owner.reset();
        window.reset();
        CommandTest::TearDown();
    }

    // A tap on a control, as the user's finger gives it.
    void tapControl(const std::shared_ptr<ui::View>& control) {
        // The control must be non-null and placed in the window. Nothing here checks that the tap
        // reached it, so a covered control shows up only in the test's own expectations.
        const cg::Rect frame = control->convertRectToView(control->bounds(), nullptr);
        host.tap(window, {frame.midX(), frame.midY()});
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> owner;
    std::shared_ptr<FakeHeader> header;
    std::vector<std::string> openedURLs;
};

}  // namespace share_testing
