/*
 * Drives the organizer's pop-up menus, cloud button and tracking alert on a headless host,
 * checking modes, images and the calls that reach the controller. A test opens a window through
 * the fixture or installs a recording controller of its own, then taps or calls handlers and steps
 * the host so that closing menus and alerts can finish. Fakes supply the state the view reads: a
 * file system with settable flags and host strings with a settable address. Tests that set the
 * shared application's URL handler clear it at their end.
 */
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/view/tests/organizer_test_fixture.h"
#include "platform/uikit/application.h"
#include "platform/uikit/image.h"

namespace kpx::testing {
namespace {

class OrganizerMenus : public OrganizerTest {
protected:
    // Goes through a real tap: the centre of the button is converted to window coordinates, which
    // is what a null target view means, and tapped in the alert's own window rather than the
    // organizer's. The half-second step lets the alert finish before the caller checks anything.
    // For a null alert the assertion leaves just this helper, and the calling test carries on.
    void clickAlertButton(const std::shared_ptr<ui::AlertView>& alert, int index) {
        ASSERT_TRUE(alert);
        auto button = alert->buttons().at(index);
        const cg::Rect r = button->convertRectToView(button->bounds(), nullptr);
        host.tap(alert->alertWindow(), {r.midX(), r.midY()});
        host.step(0.5);
    }
};

TEST_F(OrganizerMenus, SettingsButtonOpensTheMenuAndItsCloseEndsTheMode) {
    open({320, 480}, kpx::kUserInterfaceIdiomPhone, 3);
    // Something has to be selected first, or the zero count below would prove nothing.
    longPressTile(0);
    view->setHeaderScrolledAnimated(false, false);
    press(view->rightArrowButton());
    // Undoes whatever the arrow press did to the header, so that the isHeaderScrolled check below
    // passes only if the settings click scrolls it.
    view->setHeaderScrolledAnimated(false, false);
    view->settingsButtonClick({});
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeSettingsMenu);
    EXPECT_TRUE(view->isHeaderScrolled()) << "phone portrait: the header shows its buttons";
    EXPECT_EQ(selectedCount(), 0u) << "the selection is cleared";
    EXPECT_TRUE(view->settingsButton()->isSelected());
    ASSERT_TRUE(view->settingsMenuView());
    // The menu's top right corner sits at the right edge of the 320 wide window, directly under
    // the header bar.
    EXPECT_EQ(view->settingsMenuView()->topRightPosition(), cg::Point(320, view->headerBarHeight()));
    host.step(0.5);
    // A second tap on the button lands outside the menu, which closes itself; the close ends the mode.
    press(view->settingsButton());
    host.step(0.5);
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
    EXPECT_FALSE(view->settingsButton()->isSelected());
    EXPECT_TRUE(view->settingsMenuView()->isHidden());
}

TEST_F(OrganizerMenus, SettingsMenuEntriesReachTheController) {
    // Logs the requests in order. The null view means no custom settings, and the width is cut to
    // an int so that 320.0 is logged as "custom 320".
    struct Controller : RecordingOrganizerViewController {
        std::vector<std::string> heard;
        ui::ViewPtr getCustomSettingsView(float width) override {
            heard.push_back("custom " + std::to_string(static_cast<int>(width)));
            return nullptr;
        }
        void showPreferencesSettingsAction() override { heard.push_back("preferences"); }
    };
    // This test does not use open, which takes the idiom as an argument, so the idiom is set by
    // hand before the window and the controller exist.
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
    window = host.makeWindow();
    auto c = std::make_shared<Controller>();
    ui::setRootViewController(window, c);
    auto v = c->organizerView();
    v->settingsButtonClick({});
    v->settingsMenuShowPreferencesAction();
    v->settingsMenuShowMyAccountAction();  // no account screen installed: nothing happens
    // Comparing the whole log also proves that the custom view is asked for once and that the
    // account entry adds nothing.
    EXPECT_EQ(c->heard, (std::vector<std::string>{"custom 320", "preferences"}));
}

TEST_F(OrganizerMenus, AfterAShareChoiceTheMenusCloseLeavesTheShareStanding) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 3);
    controller->setShowShareButton(true);
    press(view->shareButton());
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeShareMenu);
    view->sharePanelButtonClicked(1);
    host.step(1);
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeShare);
    // Repeats the menu's close notice by hand. It may end the share menu mode but not the share
    // mode that the choice has already started, or the user would lose the share just picked.
    view->shareMenuWillClose();
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeShare);
    press(view->shareButton());
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
}

// The overrides return plain fields, so a test can set any mix of states. Writing a field notifies
// no observer: follow it with announce or with a change to an observed account key before looking
// at the button.
class FakeFileSystem : public KPXFileSystem {
public:
    bool on = true, synced = false, syncing = false, quota = false, full = false;
    std::int32_t code = 0;
    bool isSynchronizingOn() const override { return on; }
    bool isSynchronized() const override { return synced; }
    bool isSynchronizing() const override { return syncing; }
    bool isQuotaExceeded() const override { return quota; }
    bool isFileSystemFull() const override { return full; }
    std::int32_t synchronizationErrorCode() const override { return code; }
    // Sends the change notice for the error code with an empty change block. The value need not
    // differ; observers are told to look again and then read the other flags too.
    void announce() {
        changeValueForKey("synchronizationErrorCode", [] {});
    }
};

TEST_F(OrganizerMenus, CloudButtonFollowsTheAccountAndTheFileSystem) {
    auto model = std::make_shared<KPXModel>();
    model->setAccountData(std::make_shared<KPXAccountModel>());
    model->setOrganizerData(std::make_shared<KPXOrganizerModel>());
    // The model becomes the shared instance before open builds the view, so that the view finds
    // this account and organizer data to follow.
    KPXModel::setInstance(model);
    auto fileSystem = std::make_shared<FakeFileSystem>();
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 0);
    // Images are loaded anew for each request: compare their pixels.
    auto pixels = [](const ui::ImagePtr& image) {
        return image ? image->cgImage()->pngData().value_or(ns::Data()) : ns::Data();
    };
    auto image = [&] { return pixels(view->cloudButton()->imageForState(ui::ControlStateNormal)); };
    auto named = [&](const char* name) { return pixels(ui::Image::imageNamed(name)); };
    auto& account = *model->accountData();
    EXPECT_EQ(image(), named("kpx_btn_Sync-off_normal.png")) << "no file system";
    account.setAuthenticationState(2);
    account.setNetworkState(0);
    // The file system arrives after the view was built, so the button must follow the organizer
    // data's property and not just the object that was there at the start.
    model->organizerData()->setFileSystem(fileSystem);
    EXPECT_EQ(image(), named("kpx_btn_Sync-process-dimmed_normal.png")) << "the new file system is followed";
    account.setAuthenticationState(0);
    EXPECT_EQ(image(), named("kpx_btn_Sync-off_normal.png")) << "signed out";
    struct Case {
        std::int32_t network;
        bool synced, syncing, quota, full;
        std::int32_t code;
        const char* look;
    };
    // Network state 0 gives the dimmed look even with error code 7, so it is decided before the
    // error. With network state 1 or 2, synced gives on, syncing gives process, and an exceeded
    // quota, a full file system or code 3 gives issue. Codes 0 and -2 with no flag set fall
    // through to the dimmed look.
    const Case cases[] = {
        {0, false, false, false, false, 7, "kpx_btn_Sync-process-dimmed_normal.png"},
        {1, true, false, false, false, 0, "kpx_btn_Sync-on_normal.png"},
        {1, false, true, false, false, 0, "kpx_btn_Sync-process_normal.png"},
        {2, false, false, true, false, 0, "kpx_btn_Sync-issue_normal.png"},
        {1, false, false, false, true, 0, "kpx_btn_Sync-issue_normal.png"},
        {1, false, false, false, false, 0, "kpx_btn_Sync-process-dimmed_normal.png"},
        {1, false, false, false, false, -2, "kpx_btn_Sync-process-dimmed_normal.png"},
        {1, false, false, false, false, 3, "kpx_btn_Sync-issue_normal.png"},
    };
    account.setAuthenticationState(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        // The flags must be written before the network state: they change silently, and the
        // account's setter makes the button look again, even where a row repeats the network state
        // 1 of the row before.
        fileSystem->synced = c.synced;
        fileSystem->syncing = c.syncing;
        fileSystem->quota = c.quota;
        fileSystem->full = c.full;
        fileSystem->code = c.code;
        account.setNetworkState(c.network);  // an observed key path: the button follows at once
        EXPECT_EQ(image(), named(c.look));
    }
    // The last row left error code 3 behind, yet authentication state 0 still gives the off look.
    account.setAuthenticationState(0);
    EXPECT_EQ(image(), named("kpx_btn_Sync-off_normal.png"));
    account.setAuthenticationState(2);
    // With authentication state 2 and code 3 the button would show the issue look; switching
    // synchronizing off has to win over that.
    fileSystem->on = false;
    fileSystem->announce();
    EXPECT_EQ(image(), named("kpx_btn_Sync-off_normal.png"));
    EXPECT_EQ(pixels(view->cloudButton()->imageForState(ui::ControlStateSelected)),
              named("kpx_btn_Sync-off_highlighted.png"));
}

// Logs the answer, then calls the base controller's version directly so that it also takes its
// normal effect. autoSettings decides whether the settings menu should follow the tracking
// question.
struct TrackingController : RecordingOrganizerViewController {
    bool autoSettings = false;
    std::vector<bool> answers;
    bool shouldAutoShowSettings() override { return autoSettings; }
    void setUsageTrackingOptIn(bool optIn) override {
        answers.push_back(optIn);
        KPXOrganizerViewController::setUsageTrackingOptIn(optIn);
    }
};

// The address is read from the field at the time of the call, so a test can change it after
// registering the strings.
struct LearnMoreStrings : TestHostStrings {
    std::string address;
    std::string organizerViewUsageTrackingLearnMoreURL() const override { return address; }
};

TEST_F(OrganizerMenus, FirstLaunchTrackingAlertComesFirst) {
    auto strings = std::make_shared<LearnMoreStrings>();
    strings->address = "https://example.com/privacy";
    kpx::RegisterHostStrings(strings);
    std::vector<std::string> opened;
    // The handler captures a local by reference, so it has to be cleared before the test returns.
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    window = host.makeWindow();
    auto c = std::make_shared<TrackingController>();
    // Both pop-ups are wanted now, which makes their order visible: tracking first, settings after
    // the answer.
    c->autoSettings = true;
    ui::setRootViewController(window, c);
    auto v = c->organizerView();
    v->showFirstLaunchPopUps();
    ASSERT_TRUE(v->isShowingUsageTrackingAlert());
    auto alert = v->usageTrackingAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "organizerViewUsageTrackingAlertTitle");
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "organizerViewUsageTrackingAlertAllowButton");
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "organizerViewUsageTrackingAlertLearnMoreButton");
    v->showUsageTrackingAlert();
    EXPECT_EQ(v->usageTrackingAlert(), alert) << "a second request while it shows is ignored";

    clickAlertButton(alert, 2);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/privacy"}));
    EXPECT_TRUE(c->answers.empty()) << "learning more decides nothing";
    EXPECT_EQ(v->organizerMode(), KPXOrganizerView::kModeBrowsing);

    // Learning more left the question unanswered, so asking for the pop-ups again brings the alert
    // back. Button 0 then records true and lets the settings menu open.
    v->showFirstLaunchPopUps();
    clickAlertButton(v->usageTrackingAlert(), 0);
    EXPECT_EQ(c->answers, (std::vector<bool>{true}));
    EXPECT_EQ(v->organizerMode(), KPXOrganizerView::kModeSettingsMenu) << "then the settings check";
    v->showFirstLaunchPopUps();
    EXPECT_FALSE(v->isShowingUsageTrackingAlert()) << "nothing outside browsing";
    ui::Application::sharedApplication()->setOpenURLHandler(nullptr);
}

TEST_F(OrganizerMenus, LearnMoreOpensOnlyWebAddresses) {
    auto strings = std::make_shared<LearnMoreStrings>();
    kpx::RegisterHostStrings(strings);
    std::vector<std::string> opened;
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 0);
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "dorvo://x", "http://", "not a url",
                                "", "HTTP://Example.com/a", "https://example.com/b"}) {
        strings->address = address;
        // The alert has to be dismissed in the same pass, because a request made while one is
        // showing is ignored.
        view->showUsageTrackingAlert();
        clickAlertButton(view->usageTrackingAlert(), 2);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"HTTP://Example.com/a", "https://example.com/b"}));
    ui::Application::sharedApplication()->setOpenURLHandler(nullptr);
}

}  // namespace
}  // namespace kpx::testing
