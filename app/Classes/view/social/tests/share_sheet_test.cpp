/*
 * Drives the share presenter through presenting, finishing, cancelling and rotating, and checks
 * the sheet, popover, analytics ids and alerts that come of it. The fixture builds a new presenter
 * on the header that ShareHeaderTest supplies, and present() starts a share with the activity
 * blocker already up. From there a test either acts on the sheet or popover and steps the host, or
 * calls sheetDidFinish itself to choose the activity type and the completed flag freely. Device
 * idiom, system version and photo authorization are set through global test hooks, so they have to
 * be set before the call that depends on them.
 */
#include <algorithm>
#include <filesystem>

#include "app/Classes/view/nav/share/tests/share_header_fixture.h"
#include "app/Classes/view/social/share_sheet_presenter.h"
#include "platform/foundation/paths.h"

namespace share_testing {
namespace {

class ShareSheetTest : public ShareHeaderTest {
protected:
    void SetUp() override {
        ShareHeaderTest::SetUp();
        presenter = ShareSheetPresenter::make(header);
    }
    void TearDown() override {
        // A test may end with its popover still up. It is taken down while the presenter that
        // holds it is alive, and the base class goes last because the presenter was made from its
        // header.
        if (presenter->sharePopover()) presenter->sharePopover()->dismissPopoverAnimated(false);
        presenter.reset();
        ShareHeaderTest::TearDown();
    }
    void present() {
        // Raised first so that the tests can tell whether presenting takes the blocker down again.
        KPXActivityBlocker::show(window);
        presenter->presentIOSSharePopover();
        // Gives the presentation half a second of host time, so that the tests look at a settled
        // screen.
        host.step(0.5);
    }
    std::vector<std::string> types(const ui::ActivityViewController& sheet) {
        std::vector<std::string> found;
        for (const auto& a : sheet.activities()) found.push_back(a->activityType());
        return found;
    }
    // Alerts on screen.
    std::vector<std::shared_ptr<ui::AlertView>> visibleAlerts() {
        // Only direct subviews of the visible windows are looked at; the cast drops those that are
        // not alerts.
        std::vector<std::shared_ptr<ui::AlertView>> found;
        for (const auto& w : ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen()))
            for (const auto& v : w->subviews())
                if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(v)) found.push_back(alert);
        return found;
    }

    std::shared_ptr<ShareSheetPresenter> presenter;
};

TEST_F(ShareSheetTest, OnThePadThePageGoesIntoAPopoverAtTheShareButton) {
    present();
    // present() put the blocker up, so this shows that presenting removed it.
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    ASSERT_TRUE(presenter->sharePopover());
    EXPECT_TRUE(presenter->sharePopoverShowing());
    EXPECT_TRUE(presenter->sharePopover()->isPopoverVisible());
    EXPECT_EQ(presenter->sharePopover()->popoverArrowDirection(), ui::PopoverArrowDirectionUp);
    auto sheet = presenter->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(presenter->sharePopover()->contentViewController(), sheet);
    const auto& items = sheet->activityItems();
    ASSERT_EQ(items.size(), 2u);
    // The order counts: the picture comes first and the text second. The sizes and the text below
    // are read by index, hence the assertions before them.
    ASSERT_TRUE(items[0].isImage());
    // The drawing screen's size at scale 2.
    EXPECT_EQ(items[0].imageValue()->cgImage()->width(), 2048u);
    // 2048 by 1536 pixels at scale 2 is 1024 by 768 points.
    EXPECT_EQ(items[0].imageValue()->cgImage()->height(), 1536u);
    EXPECT_EQ(items[1].textValue(), "Sunny day - Created using Tavex® Dorvo. #plumo");
    // The Open-In activity is the application's only one, anchored at the share button in the header.
    ASSERT_TRUE(presenter->openInActivity());
    EXPECT_EQ(sheet->activities().front(), presenter->openInActivity());
    EXPECT_EQ(presenter->openInActivity()->presentFromRect(), header->button->frame());
    EXPECT_EQ(presenter->openInActivity()->presentInView(), header->header);
    // On the pad the sheet lives inside the popover, so the owner must not present it modally as
    // well.
    EXPECT_FALSE(owner->presentedViewController());
}

TEST_F(ShareSheetTest, ExcludedActivitiesFollowTheSystemVersion) {
    // Version 0 expects the same list as 7, while 6 leaves out messages instead of assigning to a
    // contact. The lists are compared as vectors, so their order matters too.
    struct Case {
        int osMajor;
        std::vector<std::string> excluded;
    } cases[] = {
        {0, {ui::ActivityTypeMail, ui::ActivityTypeAssignToContact}},
        {7, {ui::ActivityTypeMail, ui::ActivityTypeAssignToContact}},
        {6, {ui::ActivityTypeMail, ui::ActivityTypeMessage}},
    };
    for (const auto& c : cases) {
        // Set before present(), so that the sheet made in this round is built under this version.
        kpx::SetCurrentOSMajorVersionForTesting(c.osMajor);
        present();
        auto sheet = presenter->sheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->excludedActivityTypes(), c.excluded);
        // Listing a type as excluded is not enough; it must also be absent from the activities the
        // sheet really offers.
        for (const auto& type : types(*sheet))
            EXPECT_EQ(std::count(c.excluded.begin(), c.excluded.end(), type), 0) << type;
        // Ends this share, so that the next case starts with no popover showing and gets a sheet
        // of its own.
        sheet->cancel();
        host.step(0.5);
        EXPECT_FALSE(presenter->sharePopoverShowing());
    }
}

TEST_F(ShareSheetTest, OnThePhoneTheSheetIsModal) {
    // The idiom decides between popover and modal sheet, so it is changed before presenting.
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    present();
    EXPECT_FALSE(presenter->sharePopover());
    EXPECT_FALSE(presenter->sharePopoverShowing());
    EXPECT_EQ(owner->presentedViewController(), presenter->sheet());
    presenter->sheet()->cancel();
    host.step(1);
    EXPECT_FALSE(owner->presentedViewController());
}

// With no page to share there is no sheet whose end could clear the blocker, so the presenter has
// to take it down on this path as well. Otherwise the window would stay covered.
TEST_F(ShareSheetTest, WithoutAPageNothingIsPresentedAndTheBlockerGoes) {
    closePage();
    present();
    EXPECT_FALSE(presenter->sheet());
    EXPECT_FALSE(presenter->sharePopover());
    EXPECT_FALSE(owner->presentedViewController());
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
}

TEST_F(ShareSheetTest, ACompletedSheetIsCountedByTypeAndReleasesThePopover) {
    // A completed copy is recorded as "ShareTo_" followed by the activity type. The same type with
    // completed false records nothing.
    struct Case {
        std::string type;
        bool completed;
        std::vector<std::string> ids;
    } cases[] = {
        {ui::ActivityTypeCopyToPasteboard, true, {"ShareTo_com.apple.UIKit.activity.CopyToPasteboard"}},
        {ui::ActivityTypeCopyToPasteboard, false, {}},
        {"", true, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        present();
        ASSERT_TRUE(presenter->sharePopoverShowing());
        // sheetDidFinish is called directly here, so the test closes the popover itself. The call
        // must then also let go of the popover object, not just report it as hidden.
        presenter->sharePopover()->dismissPopoverAnimated(false);
        presenter->sheetDidFinish(c.type, c.completed);
        EXPECT_FALSE(presenter->sharePopoverShowing());
        EXPECT_FALSE(presenter->sharePopover());
        EXPECT_EQ(analytics->ids(), c.ids) << c.type << c.completed;
        // Emptied so that the next case compares only its own ids.
        analytics->clear();
    }
}

// The header must hear exactly one true and one false, in that order; a repeated notice would make
// the list longer and fail.
TEST_F(ShareSheetTest, ATapOutsideThePopoverEndsTheShare) {
    present();
    ASSERT_TRUE(presenter->sharePopoverShowing());
    host.tap(window, {100, 700});
    host.step(0.5);
    EXPECT_FALSE(presenter->sharePopoverShowing());
    EXPECT_FALSE(presenter->sharePopover());
    // The header heard both changes.
    EXPECT_EQ(header->popoverChanges, (std::vector<bool>{true, false}));
}

TEST_F(ShareSheetTest, SavingToPicturesWithoutAccessShowsOneAlertPerChoice) {
    struct Case {
        ui::AuthorizationStatus status;
        bool alert;
    } cases[] = {
        {ui::AuthorizationStatus::Authorized, false},
        {ui::AuthorizationStatus::NotDetermined, false},
        {ui::AuthorizationStatus::Denied, true},
        {ui::AuthorizationStatus::Restricted, true},
    };
    // Holds the first alert seen, so that later rounds can check by pointer that the same object
    // is shown again.
    std::shared_ptr<ui::AlertView> first;
    for (const auto& c : cases) {
        ui::setPhotoLibraryAuthorizationStatusForTesting(c.status);
        // Access alone decides, not whether the sheet completed: Denied and Restricted each show
        // the alert for both values, four times in all.
        for (bool completed : {true, false}) {
            presenter->sheetDidFinish(ui::ActivityTypeSaveToCameraRoll, completed);
            host.step(0.5);
            const auto alerts = visibleAlerts();
            ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u) << static_cast<int>(c.status);
            if (!c.alert) continue;
            EXPECT_EQ(alerts[0]->title(), "Need Camera Roll Access");
            EXPECT_EQ(alerts[0]->message(),
                      "Could not save to Camera Roll.\nPlease enable Photos access in iOS Privacy Settings.");
            if (!first) first = alerts[0];
            EXPECT_EQ(alerts[0], first);
            EXPECT_EQ(presenter->cameraRollAccessAlert(), first);
            // The alert has to leave the screen before the next round; otherwise finding one there
            // would not prove it was shown again.
            alerts[0]->dismissWithClickedButtonIndex(0, false);
            host.step(0.5);
        }
    }
    // Another activity never asks.
    ui::setPhotoLibraryAuthorizationStatusForTesting(ui::AuthorizationStatus::Denied);
    presenter->sheetDidFinish(ui::ActivityTypeCopyToPasteboard, true);
    EXPECT_TRUE(visibleAlerts().empty());
}

TEST_F(ShareSheetTest, ARotationReanchorsThePopoverAndTheOpenInMenu) {
    present();
    // The button now spans x from 700 to 744, so its middle is 700 + 44 / 2 = 722. The popover's
    // panel must reach across that x after the rotation.
    header->button->setFrame({700, 0, 44, 44});
    presenter->didRotate();
    host.step(0.5);
    EXPECT_TRUE(presenter->sharePopover()->isPopoverVisible());
    const cg::Rect panel = presenter->sharePopover()->panelFrame();
    EXPECT_LE(panel.minX(), 722);
    EXPECT_GE(panel.maxX(), 722);
    EXPECT_EQ(presenter->openInActivity()->presentFromRect(), (cg::Rect{700, 0, 44, 44}));
    // A finished sheet leaves the popover alone but the activity still follows.
    presenter->sharePopover()->dismissPopoverAnimated(false);
    presenter->sheetDidFinish("", false);
    header->button->setFrame({600, 0, 44, 44});
    // The popover is released by now, so didRotate has nothing to move there and must not bring
    // one back.
    presenter->didRotate();
    EXPECT_FALSE(presenter->sharePopover());
    EXPECT_EQ(presenter->openInActivity()->presentFromRect(), (cg::Rect{600, 0, 44, 44}));
}

}  // namespace
}  // namespace share_testing
