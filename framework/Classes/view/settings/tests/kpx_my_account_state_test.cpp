// The account-state half of the My Account page: the storage block, the button and layout table, the figures,
// the account button, the quota timer and the observations, over the account and cloud doubles.

#include <gtest/gtest.h>

#include "framework/Classes/control/kpx_account_command.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "framework/Classes/model/tests/kpx_account_test_support.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/kpx_alert_view.h"
#include "framework/Classes/uikit/kpx_progress_view.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/settings/kpx_my_account_settings_view_controller.h"
#include "platform/foundation/notification_center.h"
#include "testing/fake_reachability_source.h"

namespace account_testing {
namespace {

using test_services::IdentityService;
using Page = KPXMyAccountSettingsViewController;

// The application's texts where the page formats or shows them; the selector's name elsewhere.
class StateHostStrings : public kpx::testing::TestHostStrings {
public:
    std::string modelClientIDForHostApp() const override { return "dorvo-client"; }
    std::string myAccountSettingsViewTavexIDString() const override { return "Tavex ID: "; }
    // Takes the percentage without decimals; the doubled sign prints a single one, as in "25%
    // used".
    std::string myAccountSettingsViewTotalStorageUsedString() const override { return "%.0f%% used"; }
    // Both amounts arrive as finished text, so how they are rounded is decided by the page and not
    // by this format.
    std::string myAccountSettingsViewStorageAmountMBString() const override { return "%@MB of %@GB"; }
    std::string myAccountSettingsViewStorageAmountGBString() const override { return "%@GB of %@GB"; }
};

// Joins a hand-driven clock, a fake network and real models into one signed-out, online starting
// point. Tests change the models or the network and then look at what the page made of it.
class MyAccountStateTest : public AccountServiceTest {
protected:
    void SetUp() override {
        AccountServiceTest::SetUp();
        // Time moves only when a test advances it, so the quota timer cannot fire by itself.
        clock = ns::RunLoop::main().useManualClock(0);
        net::Reachability::setDefaultSourceForTesting(network);
        network->set(net::ReachableViaWiFi);
        kpx::RegisterHostStrings(std::make_shared<StateHostStrings>());
        account = KPXAccountModel::createWithOptions({});
        // The model is put together from the inside out and published last, so whoever fetches the
        // instance finds the organizer, its files and the account in place.
        organizer->setFileSystem(files);
        framework->setOrganizerData(organizer);
        framework->setAccountData(account);
        KPXModel::setInstance(framework);
    }
    void TearDown() override {
        KPXAlertView::hide();
        ns::RunLoop::main().runUntilIdle();
        // Commands are finished before requests are waited for, because a command can start a
        // request; the other way round, one started late could outlive the models reset below.
        KPXAccountCommand::operationQueue()->waitUntilAllOperationsAreFinished();
        runUntil([] { return KPXAccountRequest::pendingRequestCount() == 0; });
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        KPXModel::setInstance(nullptr);
        net::Reachability::setDefaultSourceForTesting(nullptr);
        ns::RunLoop::main().setClock(nullptr);
        AccountServiceTest::TearDown();
    }

    // The monitor's report reaches the account model through the main loop.
    void setNetwork(net::NetworkStatus status) {
        network->set(status);
        ns::RunLoop::main().runUntilIdle();
    }
    // Signed in through the keychain's device token, with a live access token.
    void signInWithService() {
        KPXKeychain::sharedKeychain()->setStringForKey(IdentityService::kDeviceToken, kKPXAccountLastDeviceTokenKey);
        account->refreshFromStorage(false);
        auto service = std::dynamic_pointer_cast<KPXAccountService>(account->accountService());
        // A failed ASSERT leaves only this helper; the calling test would run on.
        ASSERT_TRUE(service);
        service->resetAccessTokenRefreshTokenDeviceToken(IdentityService::accessToken(1), std::nullopt,
                                                         IdentityService::kDeviceToken);
        ASSERT_EQ(account->authenticationState(), KPXAccountModel::kSignedIn);
    }
    std::size_t quotaRequests() {
        std::size_t n = 0;
        for (const auto& r : cloud.server().requests()) n += r.path() == "/profile/quota";
        return n;
    }
    // A finished command can leave a request behind, and its answer can queue another command, so
    // a single pass could stop halfway. Three rounds follow such a chain to its end.
    void drain() {
        for (int round = 0; round < 3; ++round) {
            KPXAccountCommand::operationQueue()->waitUntilAllOperationsAreFinished();
            runUntil([] { return KPXAccountRequest::pendingRequestCount() == 0 && !TVEXQISClient::hasRequestInFlight(); });
        }
    }
    std::shared_ptr<Page> openPage() {
        auto page = Page::createController();
        page->view();
        return page;
    }
    // The used amount goes first because the page redraws on the quota's change; the other way
    // round it would draw the new quota with the old used amount.
    void setFigures(float used, float quota) {
        account->setStorageUsed(used);
        account->setStorageQuota(quota);
    }

    std::shared_ptr<ns::ManualClock> clock;
    std::shared_ptr<testing_support::FakeReachabilitySource> network =
        std::make_shared<testing_support::FakeReachabilitySource>();
    std::shared_ptr<KPXModel> framework = std::make_shared<KPXModel>();
    std::shared_ptr<KPXOrganizerModel> organizer = std::make_shared<KPXOrganizerModel>();
    std::shared_ptr<KPXSyncFileSystem> files = std::make_shared<KPXSyncFileSystem>();
    std::shared_ptr<KPXAccountModel> account;
};

// Checks the block's inner layout, whose frames count from the block's own corner and not from the
// page's.
TEST_F(MyAccountStateTest, BuildsTheStorageBlockUnderTheButton) {
    struct Case {
        const char* name;
        int idiom;
        cg::Rect box, caption;
    };
    const Case cases[] = {
        {"pad", kpx::kUserInterfaceIdiomPad, {50, 166, 580, 100}, {0, 34, 565, 12}},
        {"phone", kpx::kUserInterfaceIdiomPhone, {25, 126, 270, 100}, {0, 24, 300, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kpx::UIDeviceSetUserInterfaceIdiom(c.idiom);
        auto page = openPage();
        const auto& box = page->accountStorageView();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->superview(), page->scrollingContentView());
        EXPECT_EQ(page->accountStorageLabel()->frame(), cg::Rect(0, 0, 300, 14));
        EXPECT_EQ(page->accountStorageLabel()->text(), "myAccountSettingsViewTotalAccountStorageLabelString");
        EXPECT_EQ(page->storageLabel()->frame(), c.caption);
        // The percentage follows straight after its caption, so its left edge is the caption's
        // measured width.
        const float captionWidth =
            cg::measureText("myAccountSettingsViewTotalStorageLabelString", KPXViewConstants::uiNormalFontWithSize(13)).width;
        EXPECT_EQ(page->totalStorageLabel()->frame(), cg::Rect(captionWidth, c.caption.minY(), 200, 12));
        // The bar starts 10 below the caption: 34 + 12 + 10 = 56 on the pad and 24 + 12 + 10 = 46
        // on the phone. Being 40 high, it ends at 96 and 86, which is the block's final height in
        // place of the 100 in the table.
        const cg::Rect bar{0, c.caption.minY() + 12 + 10, 270, 40};
        EXPECT_EQ(page->storageIndicator()->frame(), bar);
        // The container ends at the bar's bottom; only its height changed.
        EXPECT_EQ(box->frame(), cg::Rect(c.box.minX(), c.box.minY(), c.box.width(), bar.maxY()));
        // The amount is centred on the bar.
        const auto& amount = page->storageAmountLabel()->frame();
        EXPECT_EQ(amount.height(), cg::measureText("0MB of 0GB", KPXViewConstants::uiBoldFontWithSize(13)).height);
        // The bar's middle is 20 below its top, and the result is rounded to a whole point. On the
        // pad a text 16 high would start at 56 + 20 - 8 = 68.
        EXPECT_EQ(amount.minY(), std::round(bar.minY() + 20 - amount.height() / 2));
        EXPECT_EQ(amount.width(), 270);
        EXPECT_EQ(page->storageAmountLabel()->textAlignment(), cg::TextAlignment::Center);
    }
}

// Covers the rounding and the choice of unit. The percentage is rounded to a whole number first
// and the bar follows it: 1.25 of 2 is 62.5, shown as 63% with the bar at 0.63. Below 1 GB the
// used amount is given in MB, so 0.5 becomes 512MB. The choice is made before rounding, which is
// why 0.9999 reads 1024MB and 1.0 reads 1GB.
TEST_F(MyAccountStateTest, StorageFigures) {
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    auto page = openPage();
    struct Case {
        float used, quota;
        const char* percent;
        const char* amount;
        float bar;
    };
    // Two edge cases stand out. A quota of 0 shows zeros whatever is used, which avoids a division
    // by zero, and use above the quota is not capped: 3 of 2 gives 150% and a bar at 1.5.
    const Case cases[] = {
        {0.5f, 2, "25% used", "512MB of 2GB", 0.25f},     {1.25f, 2, "63% used", "1.3GB of 2GB", 0.63f},
        {0.0004f, 20, "0% used", "0MB of 20GB", 0},       {0.9999f, 1, "100% used", "1024MB of 1GB", 1},
        {1.0f, 1, "100% used", "1GB of 1GB", 1},          {0.7f, 0, "0% used", "0MB of 0GB", 0},
        {3, 2, "150% used", "3GB of 2GB", 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.used) + " of " + std::to_string(c.quota));
        setFigures(c.used, c.quota);  // the quota's change redraws
        // The first two cases share a quota of 2, so the explicit call makes sure the new used
        // amount is drawn even if setting an equal quota announces nothing.
        page->updateStorageUI();
        EXPECT_EQ(page->totalStorageLabel()->text(), c.percent);
        EXPECT_EQ(page->storageAmountLabel()->text(), c.amount);
        EXPECT_FLOAT_EQ(page->storageIndicator()->progress(), c.bar);
        // Even at 150% the colour stays normal; red depends on the file system's flag, not on the
        // figures.
        EXPECT_EQ(page->totalStorageLabel()->textColor(), cg::Color::gray(1));
    }

    // The quota's change alone redraws; used changes are not watched.
    setFigures(0.5f, 2);
    // 0.5 of 4 is 12.5%, shown as 13%.
    account->setStorageQuota(4);
    EXPECT_EQ(page->totalStorageLabel()->text(), "13% used");
    // 1 of 4 would read 25%, so the unchanged text shows that nothing was redrawn.
    account->setStorageUsed(1);
    EXPECT_EQ(page->totalStorageLabel()->text(), "13% used");

    // Red while the file system reports its quota exceeded, and back.
    files->setQuotaExceeded(true);
    EXPECT_EQ(page->totalStorageLabel()->textColor(), kpx::UIColorWithHex(0xFF0000, 1));
    files->setQuotaExceeded(false);
    EXPECT_EQ(page->totalStorageLabel()->textColor(), cg::Color::gray(1));

    // Signed out, a change of the quota exceeded flag waits for the next redraw.
    account->setAuthenticationState(KPXAccountModel::kSignedOut);
    files->setQuotaExceeded(true);
    EXPECT_EQ(page->totalStorageLabel()->textColor(), cg::Color::gray(1));
    // Drawing reads the flag whatever the account's state; being signed out only stops the flag's
    // change from starting a redraw.
    page->updateStorageUI();
    EXPECT_EQ(page->totalStorageLabel()->textColor(), kpx::UIColorWithHex(0xFF0000, 1));
}

// Runs each network state against each authentication state. Being offline outweighs the account:
// all three offline rows show the connection button and the welcome layout. Online, the account
// decides, and WiFi and WWAN give the same result.
TEST_F(MyAccountStateTest, ButtonStateAndLayoutFollowNetworkAndAuthentication) {
    account->setProfileEmail(std::string("ada@example.com"));
    struct Case {
        net::NetworkStatus network;
        int authentication;
        int state;
        const char* text;
        int layout;
    };
    const Case cases[] = {
        {net::NotReachable, 0, 0, "myAccountSettingsViewCheckConnectionButton", Page::kLayoutWelcome},
        {net::NotReachable, 1, 0, "myAccountSettingsViewCheckConnectionButton", Page::kLayoutWelcome},
        {net::NotReachable, 2, 0, "myAccountSettingsViewCheckConnectionButton", Page::kLayoutWelcome},
        {net::ReachableViaWiFi, 0, 2, "myAccountSettingsViewGetStartedButton", Page::kLayoutWelcome},
        {net::ReachableViaWiFi, 1, 4, "myAccountSettingsViewSignOutButton", Page::kLayoutContacting},
        {net::ReachableViaWiFi, 2, 3, "myAccountSettingsViewSignOutButton", Page::kLayoutSignedIn},
        {net::ReachableViaWWAN, 0, 2, "myAccountSettingsViewGetStartedButton", Page::kLayoutWelcome},
        {net::ReachableViaWWAN, 1, 4, "myAccountSettingsViewSignOutButton", Page::kLayoutContacting},
        {net::ReachableViaWWAN, 2, 3, "myAccountSettingsViewSignOutButton", Page::kLayoutSignedIn},
    };
    for (const int idiom : {kpx::kUserInterfaceIdiomPad, kpx::kUserInterfaceIdiomPhone}) {
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        const bool pad = idiom == kpx::kUserInterfaceIdiomPad;
        // The previous idiom's run ends signed in over WWAN, so both are put back before the next
        // page is built.
        setNetwork(net::ReachableViaWiFi);
        account->setAuthenticationState(KPXAccountModel::kSignedOut);
        auto page = openPage();
        // Taken once as the reference: the layouts move the button up and down, while its left
        // edge and size must stay as built.
        const cg::Rect button = page->myAccountButton()->frame();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(pad ? "pad " : "phone ") + std::to_string(int(c.network)) + " x " +
                         std::to_string(c.authentication));
            setNetwork(c.network);
            // No update method is called by the test, so a row passes only if the observations
            // themselves brought the page up to date.
            account->setAuthenticationState(c.authentication);  // the observations lay the page out
            EXPECT_EQ(page->myAccountButtonState(), c.state);
            EXPECT_EQ(page->accountButtonLabel()->text(), c.text);
            const bool welcome = c.layout == Page::kLayoutWelcome;
            const bool contacting = c.layout == Page::kLayoutContacting;
            EXPECT_EQ(page->accountLabel()->text(),
                      welcome ? "myAccountSettingsViewSkyvaultString" : "myAccountSettingsViewAccountString");
            EXPECT_EQ(page->skyvaultIcon()->isHidden(), !welcome);
            EXPECT_EQ(page->welcomeText()->isHidden(), !welcome);
            EXPECT_EQ(page->tavexIDLabel()->isHidden(), c.layout != Page::kLayoutSignedIn);
            EXPECT_EQ(page->contactingServerLabel()->isHidden(), !contacting);
            EXPECT_EQ(page->myAccountButton()->isEnabled(), !contacting);
            EXPECT_EQ(page->accountButtonLabel()->isEnabled(), !contacting);
            // While the account is being contacted the block stays visible with its labels greyed
            // out; the welcome layout hides it altogether.
            EXPECT_EQ(page->accountStorageView()->isHidden(), welcome);
            for (const auto& label : {page->storageLabel(), page->totalStorageLabel(), page->storageAmountLabel()}) {
                EXPECT_EQ(label->isEnabled(), !contacting);
            }
            // The button hangs below whichever line the layout shows. Only the welcome text on the
            // pad gets a gap of 30; elsewhere the gap is 10.
            const float y = welcome      ? page->welcomeText()->frame().maxY() + (pad ? 30 : 10)
                            : contacting ? page->contactingServerLabel()->frame().maxY() + 10
                                         : page->tavexIDLabel()->frame().maxY() + 10;
            // The casts give the button and the label one common type, which a braced list in a
            // range loop needs.
            for (const auto& view : {std::shared_ptr<ui::View>(page->myAccountButton()),
                                     std::shared_ptr<ui::View>(page->accountButtonLabel())}) {
                EXPECT_EQ(view->frame(), cg::Rect(button.minX(), y, button.width(), button.height()));
            }
        }
    }
}

// The account stays signed in throughout; only the network changes. The offline state must
// therefore hide the storage block without losing its figures.
TEST_F(MyAccountStateTest, LosingTheNetworkWhileSignedInAndBack) {
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    setFigures(0.5f, 2);
    auto page = openPage();
    ASSERT_EQ(page->myAccountButtonState(), Page::kButtonStateSignOut);
    setNetwork(net::NotReachable);
    EXPECT_EQ(page->myAccountButtonState(), Page::kButtonStateOffline);
    EXPECT_EQ(page->accountButtonLabel()->text(), "myAccountSettingsViewCheckConnectionButton");
    EXPECT_TRUE(page->accountStorageView()->isHidden());
    setNetwork(net::ReachableViaWiFi);
    EXPECT_EQ(page->myAccountButtonState(), Page::kButtonStateSignOut);
    EXPECT_FALSE(page->accountStorageView()->isHidden());
    // The figures come back without having been set again.
    EXPECT_EQ(page->totalStorageLabel()->text(), "25% used");
    EXPECT_EQ(page->storageAmountLabel()->text(), "512MB of 2GB");
}

TEST_F(MyAccountStateTest, IdentityLine) {
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    auto page = openPage();
    // With no e-mail known the prefix stands alone, the same as after the e-mail is removed below.
    EXPECT_EQ(page->tavexIDLabel()->text(), "Tavex ID: ");
    account->setProfileEmail(std::string("ada@example.com"));
    EXPECT_EQ(page->tavexIDLabel()->text(), "Tavex ID: ada@example.com");
    account->setProfileEmail(std::nullopt);
    EXPECT_EQ(page->tavexIDLabel()->text(), "Tavex ID: ");
    // Signed out, e-mail changes wait.
    account->setAuthenticationState(KPXAccountModel::kSignedOut);
    account->setProfileEmail(std::string("bob@example.com"));
    // The text is still the one from before signing out; the new address has not reached the
    // label.
    EXPECT_EQ(page->tavexIDLabel()->text(), "Tavex ID: ");
}

TEST_F(MyAccountStateTest, SignOutWhileSynchronisingAsksFirst) {
    signInWithService();
    auto page = openPage();
    // Lets the refresh started by opening the page finish, so it cannot mix with the sign-out.
    drain();
    // This flag alone decides whether signing out asks first; the next test leaves it unset and
    // gets no alert.
    files->setIsSynchronizing(true);

    // Cancel keeps the account.
    page->myAccountButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    auto alert = KPXAlertView::current();
    ASSERT_TRUE(alert);
    EXPECT_EQ(KPXAlertView::contentSize(), KPXAlertView::standardAlertSize());
    EXPECT_EQ(KPXAlertView::bottomOffset(), 90);
    EXPECT_EQ(alert->titleLabel()->text(), "organizerViewTunSyncOffAlertTitle");
    EXPECT_EQ(alert->messageLabel()->text(), "organizerViewTunSyncOffAlertMessage");
    // The first button must carry the cancelling selector and the second the one that signs out,
    // since the clicks below rely on that order.
    EXPECT_EQ(alert->button1Selector(), "cancelTurnOff:");
    EXPECT_EQ(alert->button2Selector(), "turnSyncOff:");
    alert->button1Click();
    drain();
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedIn);
    KPXAlertView::hide();
    // Lets the closing finish, so that the alert fetched next is a new one and not the one just
    // cancelled.
    ns::RunLoop::main().runUntilIdle();

    // OK signs out.
    page->myAccountButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    alert = KPXAlertView::current();
    ASSERT_TRUE(alert);
    alert->button2Click();
    // Signing out runs through the command queue and the server, so the state is checked only
    // after both have settled.
    drain();
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedOut);
    EXPECT_EQ(page->myAccountButtonState(), Page::kButtonStateSignIn);
}

TEST_F(MyAccountStateTest, SignOutWithoutSynchronisationAndTheInertStates) {
    signInWithService();
    auto page = openPage();
    drain();
    page->myAccountButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Checked before draining: an alert would have to appear during the tap itself.
    EXPECT_FALSE(KPXAlertView::current());
    drain();
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedOut);

    // Contacting: the button is disabled, and its action does nothing.
    account->setAuthenticationState(KPXAccountModel::kSigningIn);
    EXPECT_FALSE(page->myAccountButton()->isEnabled());
    // Called directly, because the disabled button is no proof that the action itself does
    // nothing.
    page->myAccountButtonAction();
    setNetwork(net::NotReachable);
    // The same call for the offline state, the other one in which the button has nothing to do.
    page->myAccountButtonAction();
    drain();
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSigningIn);
    // Neither the browser nor the presenter was used, so no sign-in was started from these states.
    EXPECT_TRUE(browser.isIdle());
    EXPECT_TRUE(presenter->calls.empty());
}

// Follows the timer through the page's life: none after building, one while the page is shown,
// none after it goes. The request count is compared with the one made by the build.
TEST_F(MyAccountStateTest, QuotaTimerRunsOnlyWhileShownAndSignedInOnline) {
    signInWithService();
    auto page = openPage();
    drain();
    const std::size_t atBuild = quotaRequests();
    EXPECT_EQ(atBuild, 1u);
    EXPECT_FALSE(page->timer());

    // Two full periods of 60 seconds pass, enough to expose a timer started too early.
    clock->advance(120);
    ns::RunLoop::main().runUntilIdle();
    drain();
    EXPECT_EQ(quotaRequests(), atBuild);  // not shown: no timer

    page->viewWillAppear(false);
    page->viewWillAppear(false);  // one timer however often
    // The test keeps its own reference, so that it can still examine the timer after the page has
    // let go of it.
    const auto timer = page->timer();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->timeInterval(), 60);
    EXPECT_TRUE(timer->repeats());
    EXPECT_EQ(page->timer(), timer);
    ns::RunLoop::main().advance(60);
    drain();
    // Exactly one more request per period; a second timer from the repeated appearance would make
    // it two.
    EXPECT_EQ(quotaRequests(), atBuild + 1);
    ns::RunLoop::main().advance(60);
    drain();
    EXPECT_EQ(quotaRequests(), atBuild + 2);

    // Offline: the tick asks nothing.
    setNetwork(net::NotReachable);
    ns::RunLoop::main().advance(60);
    drain();
    // The timer keeps running while offline, but its tick sends no request, so the count stays.
    EXPECT_EQ(quotaRequests(), atBuild + 2);
    setNetwork(net::ReachableViaWiFi);

    // Back from the background: at once.
    ns::NotificationCenter::defaultCenter()->post(ui::ApplicationWillEnterForegroundNotification);
    drain();
    // Going online again and returning to the foreground together account for a single request.
    EXPECT_EQ(quotaRequests(), atBuild + 3);

    page->viewWillDisappear(false);
    EXPECT_FALSE(page->timer());
    // Dropping the pointer is not enough: the run loop could still fire a timer that was not
    // invalidated.
    EXPECT_FALSE(timer->isValid());
    // Three periods and another return to the foreground must both go unanswered once the page is
    // gone from the screen.
    ns::RunLoop::main().advance(180);
    ns::NotificationCenter::defaultCenter()->post(ui::ApplicationWillEnterForegroundNotification);
    drain();
    EXPECT_EQ(quotaRequests(), atBuild + 3);
}

// Counts the reactions that the observations run.
class CountingPage : public Page {
public:
    // Each override counts and then calls the base class, so the page behaves as usual while it is
    // watched.
    int statusUpdates = 0, storageUpdates = 0, userIDUpdates = 0;
    void updateMyAccountStatus() override {
        ++statusUpdates;
        Page::updateMyAccountStatus();
    }
    void updateStorageUI() override {
        ++storageUpdates;
        Page::updateStorageUI();
    }
    void updateUserID() override {
        ++userIDUpdates;
        Page::updateUserID();
    }
};

TEST_F(MyAccountStateTest, ObservationsAttachOnceAndEndWithThePage) {
    account->setAuthenticationState(KPXAccountModel::kSignedIn);
    auto page = std::make_shared<CountingPage>();
    page->view();
    EXPECT_TRUE(page->observing());
    // The page attached itself while loading. If this second call registered again, the counts
    // below would double.
    page->attachModelObservers();
    // Building the page runs these updates too, so the counters start again from 0 here.
    page->statusUpdates = page->storageUpdates = page->userIDUpdates = 0;
    // Going from WiFi to WWAN changes neither the button nor the layout, yet it still has to count
    // as one status update.
    setNetwork(net::ReachableViaWWAN);
    account->setStorageQuota(5);
    account->setProfileEmail(std::string("ada@example.com"));
    files->setQuotaExceeded(true);
    EXPECT_EQ(page->statusUpdates, 1);
    // Two separate sources lead to the same redraw: the quota's change and the file system's flag.
    EXPECT_EQ(page->storageUpdates, 2);
    EXPECT_EQ(page->userIDUpdates, 1);

    page->detachModelObservers();
    EXPECT_FALSE(page->observing());
    // Both changes would have raised a counter while the page was observing.
    account->setAuthenticationState(KPXAccountModel::kSignedOut);
    account->setStorageQuota(6);
    EXPECT_EQ(page->statusUpdates, 1);
    EXPECT_EQ(page->storageUpdates, 2);

    // Without account data nothing is observed.
    framework->setAccountData(nullptr);
    auto bare = std::make_shared<CountingPage>();
    // Called on a page whose view was never built, so attaching must manage without views as well
    // as without account data.
    bare->attachModelObservers();
    EXPECT_FALSE(bare->observing());
}

TEST_F(MyAccountStateTest, AccountManagementPageOpensOnlyAConfiguredHttpsSite) {
    std::vector<std::string> opened;
    // Stands in for the system's way of opening addresses: it notes the address and reports
    // success.
    ui::Application::sharedApplication()->setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto page = openPage();
    // No site has been configured by this test yet, so nothing may be opened.
    page->manageAccountLinkAction();
    EXPECT_TRUE(opened.empty());
    // One address without encryption, one local file and one text that is no address at all; each
    // must be refused.
    for (const char* site : {"http://accounts.example.com", "file:///etc", "not a site"}) {
        // The same page is used while the setting changes under it, so the site has to be read at
        // each tap and not kept from the build.
        writeInfo(identity.environment(), cloud.baseURL(), {{kKPXAccountManagementSiteKey, site}});
        page->manageAccountLinkAction();
    }
    EXPECT_TRUE(opened.empty());
    writeInfo(identity.environment(), cloud.baseURL(), {{kKPXAccountManagementSiteKey, "https://accounts.example.com"}});
    page->manageAccountLinkAction();
    // The page adds a fixed path to the configured site, and the single entry shows that none of
    // the earlier attempts got through.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://accounts.example.com/go/sv_manage_act"}));
}

}  // namespace
}  // namespace account_testing
