// The organizer's cloud menu over the real synchronised file system and an account model the test drives:
// the view tree, the texts, the sync-process table, the switch and checkbox, the observations and the timer.

#include "framework/Classes/view/kpx_cloud_drop_down_menu.h"

#include <gtest/gtest.h>

#include "framework/Classes/control/kpx_sync_command.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/kpx_alert_view.h"
#include "framework/Classes/uikit/kpx_progress_view.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/image.h"

namespace cloud_menu_testing {
namespace {

// The application's formats and the texts whose blanks matter.
class CloudHostStrings : public kpx::testing::TestHostStrings {
public:
    // The blank at the front belongs to the text, because this label starts two points after the
    // storage label. The number is rounded to a whole percent.
    std::string organizerViewStorageLevelPercentUsed() const override { return " %.0f%% used"; }
    std::string organizerViewStorageAmountGBString() const override { return "%@GB of %@GB"; }
    // Used for amounts below one gigabyte: the first value is then in megabytes while the quota
    // stays in gigabytes, as in "512MB of 2GB".
    std::string organizerViewStorageAmountMBString() const override { return "%@MB of %@GB"; }
    std::string organizerViewSyncProcessPercentCompleteLabel() const override { return " %@%% complete"; }
};

// The synchronised file system, noting the connectivity checks it is asked for.
class CheckedFileSystem : public KPXSyncFileSystem {
public:
    // Counts only the calls; the override never does a real check, so TimerWhileShown can tell an
    // opening or a timer tick from the number alone.
    int checks = 0;
    void checkConnectivity() override { ++checks; }
};

// Builds a complete model around the menu and installs it as the shared instance. The tests change
// the account and the file system through their setters, then read what the menu's views show.
class CloudMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With a manual clock starting at 0, time passes only when a test calls advance(), so the
        // 15-second timer can be checked without waiting.
        ns::RunLoop::main().useManualClock(0);
        kpx::RegisterHostStrings(std::make_shared<CloudHostStrings>());
        // The organizer, its file system and the account are attached before the model becomes the
        // shared instance, and the menu is made later still, so it never meets a half-built model.
        organizer->setFileSystem(files);
        framework->setOrganizerData(organizer);
        framework->setAccountData(account);
        KPXModel::setInstance(framework);
        account->setNetworkState(KPXAccountModel::kWiFi);
        // The observer captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        KPXSyncCommand::setSynchronizationRequestObserverForTesting([this](bool on) {
            requests.push_back(on);
        });
    }
    // The order matters: the alert and the menu go first, then the run loop is drained while the
    // model and the observer are still in place, and only then are those removed.
    void TearDown() override {
        KPXAlertView::hide();
        menu.reset();
        ns::RunLoop::main().runUntilIdle();
        KPXSyncCommand::setSynchronizationRequestObserverForTesting(nullptr);
        KPXModel::setInstance(nullptr);
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        ns::RunLoop::main().setClock(nullptr);
    }
    // Left to each test instead of SetUp, so that a test can first sign in or turn synchronisation
    // on and have the menu built from that state.
    std::shared_ptr<KPXCloudDropDownMenu> make() {
        menu = KPXCloudDropDownMenu::make();
        parent->addSubview(menu);
        return menu;
    }
    // The figures are set before the state: a signed-out menu ignores changes of the quota, so
    // signing in afterwards refreshes it once with both numbers in place.
    void signIn(float used, float quota) {
        account->setStorageUsed(used);
        account->setStorageQuota(quota);
        account->setAuthenticationState(KPXAccountModel::kSignedIn);
    }
    // Whether the image view shows the named resource (made afresh on every load, so compared by pixels).
    static bool shows(const std::shared_ptr<ui::ImageView>& view, const std::string& name) {
        // Two missing images do not count as equal: if either the view's image or the named
        // resource is absent, the answer is false and the check fails.
        const auto expected = ui::Image::imageNamed(name);
        return view->image() && expected && ui::imagePNGRepresentation(view->image()) == ui::imagePNGRepresentation(expected);
    }

    ui::ViewPtr parent = ui::View::make({0, 0, 1024, 768});
    std::shared_ptr<KPXModel> framework = std::make_shared<KPXModel>();
    std::shared_ptr<KPXOrganizerModel> organizer = std::make_shared<KPXOrganizerModel>();
    std::shared_ptr<CheckedFileSystem> files = std::make_shared<CheckedFileSystem>();
    std::shared_ptr<KPXAccountModel> account = KPXAccountModel::createWithOptions({});
    std::shared_ptr<KPXCloudDropDownMenu> menu;
    // Each request the sync command receives, in order: true for on, false for off.
    std::vector<bool> requests;
};

// Fixes the geometry and colours of a freshly made, signed-out menu, then the content height for
// two anchor positions.
TEST_F(CloudMenuTest, ViewTree) {
    make();
    const auto& root = menu->dialogContentView();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->bounds(), cg::Rect(0, 0, 320, 330));
    const auto& scroll = menu->cloudScrollView();
    EXPECT_EQ(scroll->superview(), root);
    EXPECT_EQ(scroll->contentSize(), cg::Size(320, 330));
    EXPECT_TRUE(menu->autoDismiss());
    // Each row's line and fill.
    const auto& rows = scroll->subviews();
    // Rows 1 to 4 follow each other without gaps: 70 + 55 = 125, 125 + 55 = 180, 180 + 55 = 235
    // and 235 + 95 = 330, which is exactly the content height.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1]->frame(), cg::Rect(0, 70, 320, 55));
    // The fill starts one point down and is 53 high in a row of 55, so one point of the row's own
    // colour stays visible above and below it as the line.
    EXPECT_EQ(rows[1]->subviews()[0]->frame(), cg::Rect(0, 1, 320, 53));
    EXPECT_EQ(rows[2]->frame(), cg::Rect(0, 125, 320, 55));
    EXPECT_EQ(rows[3]->frame(), cg::Rect(0, 180, 320, 55));
    EXPECT_EQ(rows[4]->frame(), cg::Rect(0, 235, 320, 95));
    EXPECT_EQ(rows[1]->backgroundColor(), kpx::UIColorWithHex(0xd9d9d9, 1));
    EXPECT_EQ(rows[4]->backgroundColor(), kpx::UIColorWithHex(0xefefef, 1));
    EXPECT_EQ(menu->syncSettingsSwitchControl()->frame().origin, cg::Point(230, 13));
    EXPECT_EQ(menu->syncSettingsSwitchControl()->onTintColor(), kpx::UIColorWithHex(0x262626, 1));
    EXPECT_EQ(menu->wifiCheckboxButton()->frame(), cg::Rect(30, 16, 21, 21));
    EXPECT_EQ(menu->wifiEnabledLabel()->frame(), cg::Rect(61, 12, 250, 30));
    EXPECT_EQ(menu->syncProcessImage()->frame(), cg::Rect(30, 18, 22, 20));
    EXPECT_EQ(menu->storageLevelImage()->frame(), cg::Rect(30, 16, 22, 20));
    EXPECT_EQ(menu->storageLabel()->frame(), cg::Rect(61, 10, 180, 30));
    EXPECT_EQ(menu->storageIndicator()->frame(), cg::Rect(61, 45, 240, 30));
    EXPECT_EQ(menu->storageAmountLabel()->frame(), cg::Rect(61, 53, 240, 15));
    // The percent label follows the measured width of the text before it: 61 for that label's left
    // edge, plus w, plus 2. Measuring here keeps the check independent of the font's real widths.
    const float w = cg::measureText("organizerViewStorageLevelLabel", menu->storageLabel()->font()).width;
    EXPECT_EQ(menu->totalStorageLabel()->frame(), cg::Rect(63 + w, 10, 200, 30));
    EXPECT_EQ(menu->totalStorageLabel()->text(), " 0% used");
    EXPECT_TRUE(menu->observing());

    // Too little room below the anchor: twice the height less the room, and the indicators flash.
    menu->setTopRightPosition({1024, 568});
    menu->updateCloudOrientation();
    // With the anchor at 568 the parent's height of 768 leaves 200 points. The menu needs 330, so
    // the content grows by the missing 130 to 460.
    EXPECT_EQ(scroll->contentSize(), cg::Size(320, 330 + (330 - 200)));
    menu->setTopRightPosition({1024, 44});
    menu->updateCloudOrientation();
    // From 44 there are 724 points, more than enough, so the height returns to 330. The extra room
    // is worked out anew on each call and does not add up.
    EXPECT_EQ(scroll->contentSize(), cg::Size(320, 330));
}

// Checks how the used amount and the quota become a percentage, an amount and a bar, then the
// zero, exceeded and signed-out states. The steps build on one another, so their order matters.
TEST_F(CloudMenuTest, StorageTexts) {
    struct Case {
        float used, quota;
        const char* percent;
        const char* amount;
        float bar;
    };
    // Half a gigabyte is shown as 0.5 × 1024 = 512MB. The percentage is rounded for the text only:
    // 1.26 of 5 reads 25% while the bar keeps 0.252. The exact tie 62.5 prints as 62, whereas the
    // amount 1.25 goes up to 1.3, so the two texts round ties differently.
    const Case cases[] = {
        {0.5f, 2, " 25% used", "512MB of 2GB", 0.25f},
        {1.26f, 5, " 25% used", "1.3GB of 5GB", 0.252f},
        {1.25f, 2, " 62% used", "1.3GB of 2GB", 0.625f},
    };
    files->setSynchronizingOnForTesting(true);  // with synchronisation off the bar stays empty
    make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        signIn(c.used, c.quota);
        // Called directly so that the result does not depend on which of the setters in signIn
        // notifies the menu; from the second case on the account is already signed in.
        menu->updateStorageInfo();
        EXPECT_EQ(menu->totalStorageLabel()->text(), c.percent);
        EXPECT_EQ(menu->storageAmountLabel()->text(), c.amount);
        EXPECT_FLOAT_EQ(menu->storageIndicator()->progress(), c.bar);
        EXPECT_TRUE(shows(menu->storageLevelImage(), "kpx_btn_menu_cloud_normal.png"));
    }
    // 0 of 0: the bar keeps its place.
    signIn(0, 0);
    menu->updateStorageInfo();
    EXPECT_EQ(menu->totalStorageLabel()->text(), " 0% used");
    // Zero used counts as less than a gigabyte, hence the megabyte format.
    EXPECT_EQ(menu->storageAmountLabel()->text(), "0MB of 0GB");
    // 0.625 is left from the last case in the table, 1.25 of 2, because 0 of 0 gives no fraction
    // to show. Reordering the table changes this number.
    EXPECT_FLOAT_EQ(menu->storageIndicator()->progress(), 0.625f);
    // Quota exceeded: red while signed in.
    files->setQuotaExceeded(true);
    // No update is called here: the menu observes the quota flag and recolours the label itself.
    EXPECT_EQ(menu->totalStorageLabel()->textColor(), kpx::UIColorWithHex(0xff0000, 1));
    // Signed out: the off cloud and no amount.
    account->setAuthenticationState(KPXAccountModel::kSignedOut);
    EXPECT_TRUE(shows(menu->storageLevelImage(), "kpx_btn_menu_cloud_off_normal.png"));
    EXPECT_EQ(menu->storageAmountLabel()->text(), "");
    EXPECT_EQ(menu->totalStorageLabel()->text(), " 0% used");
    // The quota flag is still set at this point, so this shows that being signed out takes
    // precedence over the red warning.
    EXPECT_EQ(menu->totalStorageLabel()->textColor(), kpx::UIColorWithHex(0x303030, 0.5));
}

// Checks the icon and the text for each synchronisation state, and which state wins when several
// hold at once.
TEST_F(CloudMenuTest, SyncProcessTable) {
    struct Case {
        const char* name;
        bool on;
        // 0 selects the offline row; 1 and 2 both count as connected.
        int network;
        bool synchronized, synchronizing;
        // Empty when no percentage is known, which the menu treats like a percentage below one.
        std::optional<double> percent;
        bool quota, full;
        int error;
        const char* icon;
        const char* text;
    };
    // The order of precedence is off, offline, synchronized, synchronizing, quota, full, error
    // code. Most rows leave lower-ranking conditions set to prove that they lose. The percentage
    // is cut, not rounded: 40.7 reads 40%, and 0.4 becomes 0 and reads as analyzing. Error code 0
    // while idle is shown as pending, not as an issue.
    const Case cases[] = {
        {"off", false, 1, true, true, 40, true, true, 3, "sync-off", "organizerViewSyncProcessOffLabel"},
        {"offline", true, 0, true, true, 40, true, true, 3, "sync-pending", "organizerViewSyncNetworkConnectionError"},
        {"synchronized", true, 1, true, true, 40, true, true, 3, "sync-complete", "organizerViewSyncProcessCompleteLabel"},
        {"percent", true, 2, false, true, 40.7, true, true, 3, "sync-process", " 40% complete"},
        {"analyzing", true, 1, false, true, 0.4, true, true, 3, "sync-process", "organizerViewSyncAnalyzingLabel"},
        {"no percent", true, 1, false, true, std::nullopt, false, false, 0, "sync-process",
         "organizerViewSyncAnalyzingLabel"},
        {"quota", true, 1, false, false, 40, true, true, 3, "sync-issue", "organizerViewInsufficientQuotaStorageText"},
        {"full", true, 1, false, false, 40, false, true, 3, "sync-issue", "organizerViewInsufficientDeviceStorageText"},
        {"no error", true, 1, false, false, 40, false, false, 0, "sync-pending", "organizerViewSyncNetworkConnectionError"},
        {"error", true, 1, false, false, 40, false, false, 1, "sync-issue", "organizerViewSyncErrorText"},
    };
    make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every input is set on every turn, so no row inherits a value from the one before it.
        files->setSynchronizingOnForTesting(c.on);
        account->setNetworkState(c.network);
        files->setIsSynchronized(c.synchronized);
        files->setIsSynchronizing(c.synchronizing);
        files->setPercentSynchronized(c.percent);
        files->setQuotaExceeded(c.quota);
        files->setFileSystemFull(c.full);
        files->setSynchronizationErrorCode(c.error);
        // The account is signed out here and the observations stay quiet, so this one call paints
        // the row after all the inputs are in place.
        menu->updateSyncSwitches();
        EXPECT_TRUE(shows(menu->syncProcessImage(), std::string("kpx_btn_menu_") + c.icon + "_normal.png"));
        EXPECT_EQ(menu->syncProcessPercentLabel()->text(), c.text);
    }
}

// Compares the menu with synchronisation on and off, and in between lets the checkbox write the
// Wi-Fi-only setting to the file system.
TEST_F(CloudMenuTest, SwitchOffDimsAndTheCheckboxIgnoresTouches) {
    signIn(0.5f, 2);
    make();
    files->setSynchronizingOnForTesting(true);
    menu->updateSyncSwitches();
    menu->updateStorageInfo();
    EXPECT_TRUE(menu->syncSettingsSwitchControl()->isOn());
    EXPECT_TRUE(menu->wifiCheckboxButton()->isUserInteractionEnabled());
    EXPECT_FLOAT_EQ(menu->storageIndicator()->progress(), 0.25f);
    // The views that fade together when synchronisation is off. The switch is not among them.
    const std::vector<ui::ViewPtr> dimmable{menu->wifiCheckboxButton(), menu->wifiEnabledLabel(), menu->storageLabel(),
                                            menu->storageLevelImage(), menu->totalStorageLabel()};
    for (const auto& v : dimmable) EXPECT_EQ(v->alpha(), 1);

    // The checkbox asks for its new state.
    files->setIsWifiOnly(false);
    // Starting from false, the first touch gives true and the second gives false again, so the new
    // state is the opposite of the current one.
    menu->wifiCheckboxButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(menu->wifiCheckboxButton()->isSelected());
    EXPECT_TRUE(files->isWifiOnly());
    menu->wifiCheckboxButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(files->isWifiOnly());

    files->setSynchronizingOnForTesting(false);
    menu->updateSyncSwitches();
    EXPECT_FALSE(menu->syncSettingsSwitchControl()->isOn());
    EXPECT_FALSE(menu->wifiCheckboxButton()->isUserInteractionEnabled());
    // Only updateSyncSwitches ran after turning off, so that call empties the bar as well as
    // dimming the views.
    EXPECT_EQ(menu->storageIndicator()->progress(), 0);
    for (const auto& v : dimmable) EXPECT_EQ(v->alpha(), 0.3f);
}

// Follows the switch through on, off at once, and off with a question. Because the observed
// command only records the request and changes nothing, the switch has to fall back to the file
// system's state each time.
TEST_F(CloudMenuTest, TheSwitch) {
    signIn(0.5f, 2);
    make();
    menu->showDialogAnimated(true, false);
    // Turned on: the command is asked, answers yes and changes nothing; the switch shows what holds.
    menu->syncSettingsSwitchControl()->setOn(true);
    // Setting the switch from code does not report a change, so the event is sent separately, as a
    // user's touch would do.
    menu->syncSettingsSwitchControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(requests, std::vector<bool>{true});
    EXPECT_FALSE(menu->syncSettingsSwitchControl()->isOn());
    EXPECT_EQ(menu->syncProcessPercentLabel()->text(), "organizerViewSyncProcessOffLabel");
    EXPECT_FALSE(menu->isHidden());

    // Off with no synchronisation running: at once.
    files->setSynchronizingOnForTesting(true);
    // Brings the switch to on first, so that the next step is a real change from on to off.
    menu->updateSyncSwitches();
    menu->syncSettingsSwitchControl()->setOn(false);
    menu->syncSettingsSwitchControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(requests, (std::vector<bool>{true, false}));
    EXPECT_FALSE(KPXAlertView::current());

    // Off while synchronising: asks first. Cancel puts the switch back.
    requests.clear();
    files->setIsSynchronizing(true);
    menu->syncSettingsSwitchControl()->setOn(false);
    menu->syncSettingsSwitchControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    // While the question is open nothing may have been requested yet.
    EXPECT_TRUE(requests.empty());
    auto alert = KPXAlertView::current();
    ASSERT_TRUE(alert);
    EXPECT_EQ(KPXAlertView::bottomOffset(), 60);
    EXPECT_EQ(alert->titleLabel()->text(), "organizerViewTunSyncOffAlertTitle");
    EXPECT_EQ(alert->messageLabel()->text(), "organizerViewTunSyncOffAlertMessage");
    // The first button is Cancel; the second, used further down, is OK.
    alert->button1Click();
    EXPECT_TRUE(menu->syncSettingsSwitchControl()->isOn());
    EXPECT_TRUE(requests.empty());
    KPXAlertView::hide();
    // The first alert is removed and the loop drained, so that current() below can only return the
    // second question.
    ns::RunLoop::main().runUntilIdle();
    // OK asks the command.
    menu->syncSettingsSwitchControl()->setOn(false);
    menu->syncSettingsSwitchControl()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    alert = KPXAlertView::current();
    ASSERT_TRUE(alert);
    alert->button2Click();
    EXPECT_EQ(requests, std::vector<bool>{false});
    // Nothing turned synchronisation off, so the switch stays on.
    EXPECT_TRUE(menu->syncSettingsSwitchControl()->isOn());
}

// Checks that connectivity is tested on every opening and then every 15 seconds, but only while
// the menu is shown.
TEST_F(CloudMenuTest, TimerWhileShown) {
    make();
    EXPECT_FALSE(menu->timer());
    menu->showDialogAnimated(true, false);
    // The first check comes with the opening itself and does not wait for the first tick.
    EXPECT_EQ(files->checks, 1);
    // A copy of the pointer keeps the timer alive after the menu drops it, so that its validity
    // can still be read once the menu is closed.
    const auto timer = menu->timer();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->timeInterval(), 15);
    menu->showDialogAnimated(true, false);
    EXPECT_EQ(menu->timer(), timer);  // one timer however often it opens
    // Opening again checks once more, although the timer is kept.
    EXPECT_EQ(files->checks, 2);
    ns::RunLoop::main().advance(15);
    EXPECT_EQ(files->checks, 3);
    ns::RunLoop::main().advance(15);
    EXPECT_EQ(files->checks, 4);

    menu->showDialogAnimated(false, false);
    EXPECT_FALSE(menu->timer());
    EXPECT_FALSE(timer->isValid());
    ns::RunLoop::main().advance(60);
    // A timer still running would have added four checks in these 60 seconds.
    EXPECT_EQ(files->checks, 4);
    menu->showDialogAnimated(true, false);
    EXPECT_EQ(files->checks, 5);
    EXPECT_TRUE(menu->timer());
}

// While signed out the menu must ignore every observed value except the authentication state,
// whose change refreshes both the sync text and the storage text.
TEST_F(CloudMenuTest, SignedOutOnlyTheAuthenticationObservationActs) {
    make();
    // Marker texts that any refresh would overwrite, so finding them later proves that none took
    // place.
    menu->syncProcessPercentLabel()->setText("untouched");
    menu->totalStorageLabel()->setText("untouched");
    account->setStorageQuota(4);
    account->setNetworkState(KPXAccountModel::kNoNetwork);
    files->setIsSynchronizing(true);
    files->setQuotaExceeded(true);
    files->setFileSystemFull(true);
    files->setSynchronizationErrorCode(2);
    files->setPercentSynchronized(30);
    EXPECT_EQ(menu->syncProcessPercentLabel()->text(), "untouched");
    EXPECT_EQ(menu->totalStorageLabel()->text(), "untouched");
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    // Synchronisation was never turned on in this test, and off outranks the missing network, the
    // quota and the error set above.
    EXPECT_EQ(menu->syncProcessPercentLabel()->text(), "organizerViewSyncProcessOffLabel");
    EXPECT_EQ(menu->totalStorageLabel()->text(), " 0% used");
    // Signed in, the others act.
    files->setSynchronizingOnForTesting(true);
    menu->updateSyncSwitches();
    files->setIsSynchronizing(false);
    // The network was set to none earlier, and offline ranks above the quota, full and error
    // conditions that are still set.
    EXPECT_EQ(menu->syncProcessPercentLabel()->text(), "organizerViewSyncNetworkConnectionError");

    // The observations end with the menu.
    menu->detachObservers();
    EXPECT_FALSE(menu->observing());
    account->setAuthenticationState(KPXAccountModel::kSignedOut);
    EXPECT_EQ(menu->syncProcessPercentLabel()->text(), "organizerViewSyncNetworkConnectionError");
}

}  // namespace
}  // namespace cloud_menu_testing
