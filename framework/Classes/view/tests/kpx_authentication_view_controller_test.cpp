/*
 * Drives the sign-in screen through its presenter: a delayed start, presentation as a sheet,
 * hiding, and the server and expired alerts. The fixture launches a complete application around a
 * fake network, a model and an account, and takes the presenter from the shared holder that the
 * launch fills. Host time moves only when a test steps it, so timers and animations can be caught
 * halfway. The last tests work on the screen's state machine and its pad and phone layouts, mostly
 * without the presenter. Much of the setup is process-wide, so TearDown has to undo it.
 */
#include "framework/Classes/view/kpx_authentication_view_controller.h"

#include <gtest/gtest.h>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_error_presenter.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/view/kpx_authentication_view_controller_presenter.h"
#include "framework/Classes/view/kpx_navigation_application_delegate.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"
#include "platform/uikit/button.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"
#include "testing/app/visible_alerts.h"
#include "testing/fake_reachability_source.h"

namespace {

// Supplies the strings and the root controller that the launch needs. The root is kept in a field
// so that tests can ask it whether anything is presented on top.
class SignInHostDelegate : public KPXNavigationApplicationDelegate {
public:
    std::shared_ptr<KPXAllStrings> hostStrings() override { return std::make_shared<kpx::testing::TestHostStrings>(); }
    void initializeApplication() override {}
    ui::ViewControllerPtr createRootController() override { return root; }
    void finishInitializeApplication() override {}
    ui::ViewControllerPtr root = std::make_shared<ui::ViewController>();
};

class SignInScreenTest : public ::testing::Test {
protected:
    // The network, the account and the model are in place before launch, and the presenter is
    // fetched after it, because launching is what installs it. If the holder contains another
    // type, the cast leaves the presenter null.
    void SetUp() override {
        net::Reachability::setDefaultSourceForTesting(network);
        network->set(net::ReachableViaWiFi);
        framework->setAccountData(account);
        KPXModel::setInstance(framework);
        auto app = ui::Application::sharedApplication();
        app->setLaunchArguments({});
        app->setDelegate(delegate);
        app->launch();
        presenter = std::dynamic_pointer_cast<KPXAuthenticationViewControllerPresenter>(KPXAuthenticationPresenter::instance());
    }
    // Takes down the visible things first, alerts and then the presented screen, and gives them a
    // second of host time to finish while the model and the presenter still exist. The shared
    // instances are cleared after that.
    void TearDown() override {
        dismissVisibleAlerts();
        if (auto presented = delegate->root->presentedViewController()) delegate->root->dismissViewControllerAnimated(false);
        host.step(1);
        KPXActivityBlocker::hide();
        KPXAuthenticationPresenter::setInstance(nullptr);
        // The layout test ends with the phone idiom set, so the pad idiom is put back for whatever
        // runs next.
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        KPXModel::setInstance(nullptr);
        net::Reachability::setDefaultSourceForTesting(nullptr);
        kpx::RegisterHostStrings(nullptr);
        // The launched application and what its launch installed go with the test.
        KPXErrorPresenter::setInstance(nullptr);
        ui::Application::resetForTesting();
    }
    std::shared_ptr<KPXAuthenticationViewController> screen() const { return presenter->authenticationViewController(); }
    // A button of a shown alert, pressed.
    static void press(ui::AlertView& alert, int index) {
        // A failed assertion here returns from this helper but not from the test that called it;
        // it does keep the index below from running past the buttons.
        ASSERT_LT(index, static_cast<int>(alert.buttons().size()));
        // Sends the touch-up event straight to the button, so neither the alert's position nor its
        // animation matters.
        alert.buttons()[index]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
    bool presented() const { return delegate->root->presentedViewController() != nullptr; }

    host::HeadlessHost host;
    std::shared_ptr<testing_support::FakeReachabilitySource> network =
        std::make_shared<testing_support::FakeReachabilitySource>();
    std::shared_ptr<KPXModel> framework = std::make_shared<KPXModel>();
    std::shared_ptr<KPXAccountModel> account = KPXAccountModel::createWithOptions({});
    std::shared_ptr<SignInHostDelegate> delegate = std::make_shared<SignInHostDelegate>();
    std::shared_ptr<KPXAuthenticationViewControllerPresenter> presenter;
    // The size differs from both the pad and the phone layout, so the frame checks prove that the
    // screen resizes the web view it is given.
    std::shared_ptr<ui::WebView> webView = ui::WebView::make({0, 0, 768, 1024});
};

TEST_F(SignInScreenTest, APageThatLoadsWithinTheDelayIsPresentedOnceAlreadyShowing) {
    ASSERT_TRUE(presenter);
    ASSERT_TRUE(presenter->startAuthenticationUI(webView));
    ASSERT_TRUE(screen());
    EXPECT_EQ(screen()->viewState(), KPXAuthenticationViewStateDelaying);
    EXPECT_TRUE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(webView->superview(), screen()->view());
    EXPECT_TRUE(webView->isHidden());
    // The web view starts below the 44-point bar and fills the rest of the 644-point sheet: 644 -
    // 44 = 600.
    EXPECT_EQ(webView->frame(), cg::Rect(0, 44, 600, 600));
    // One second is still inside the delay, so the blocker is up but no screen is presented. The
    // next test shows the delay over at 2.1 seconds.
    host.step(1.0);
    EXPECT_FALSE(presented());

    webView->setHidden(false);  // the account service shows the loaded page
    // The page arrived early, so this ends the delay at once: the timer is dropped, the blocker
    // goes and the presentation starts without waiting for the remaining time.
    presenter->showAuthenticationUI();
    EXPECT_FALSE(screen()->delayTimer());
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    host.step(1.0);
    EXPECT_EQ(screen()->viewState(), KPXAuthenticationViewStateVisible);
    EXPECT_EQ(delegate->root->presentedViewController(), screen());
    EXPECT_EQ(screen()->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
    // The sheet: 600 × 644, centred 20 points above the middle; the window keeps its size.
    const cg::Rect app = ui::Screen::mainScreen()->applicationFrame();
    const auto window = screen()->view()->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->frame().size, ui::Screen::mainScreen()->bounds().size);
    // Half of 644 is 322, and the 20-point lift makes it 342; half of the width of 600 is 300.
    EXPECT_EQ(screen()->view()->frame(), cg::Rect(app.width() / 2 - 300, app.height() / 2 - 342, 600, 644));
    host.step(2.0);  // the timer is gone: nothing more happens
    EXPECT_EQ(screen()->viewState(), KPXAuthenticationViewStateVisible);

    // Hiding makes the presenter let go of the screen at once, while the dismissal still has to
    // run. This reference keeps the screen available for the checks that follow.
    auto shown = screen();
    presenter->hideAuthenticationUI();
    EXPECT_FALSE(presenter->authenticationViewController());
    host.step(1.0);
    EXPECT_EQ(shown->viewState(), KPXAuthenticationViewStateHidden);
    EXPECT_FALSE(presented());
    // Closing also hands the web view back: it leaves the view hierarchy and the screen forgets
    // it, so a later sign-in can use it again.
    EXPECT_EQ(webView->superview(), nullptr);
    EXPECT_FALSE(shown->webView());
}

TEST_F(SignInScreenTest, AfterTheDelayTheScreenShowsContactingServerUntilThePageLoads) {
    ASSERT_TRUE(presenter->startAuthenticationUI(webView));
    // Just past the delay, the blocker gives way to the screen itself. The state is read a second
    // later, once the presentation animation has ended.
    host.step(2.1);
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_TRUE(presented());
    host.step(1);
    EXPECT_EQ(screen()->viewState(), KPXAuthenticationViewStateVisible);
    // Until the page loads, the web view stays hidden and the spinner is what the user sees.
    EXPECT_TRUE(webView->isHidden());
    const auto spinner = screen()->view()->viewWithTag(KPXAuthenticationViewController::kActivityIndicatorTag);
    ASSERT_TRUE(spinner);
    EXPECT_FALSE(spinner->isHidden());
    presenter->showAuthenticationUI();  // the page has loaded: nothing new is presented
    host.step(0.5);
    EXPECT_EQ(screen()->viewState(), KPXAuthenticationViewStateVisible);
}

TEST_F(SignInScreenTest, HidingDuringTheDelayPresentsNothing) {
    ASSERT_TRUE(presenter->startAuthenticationUI(webView));
    auto waiting = screen();
    presenter->hideAuthenticationUI();
    // Nothing was presented yet, so the state goes straight to hidden without passing through
    // disappearing.
    EXPECT_EQ(waiting->viewState(), KPXAuthenticationViewStateHidden);
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(webView->superview(), nullptr);
    // Steps beyond the moment the timer would have fired, which proves that hiding cancelled it
    // and did not merely change the state.
    host.step(3);
    EXPECT_FALSE(presented());
}

TEST_F(SignInScreenTest, WithTheServerAlertUpHideOnlyCancelsAndAnsweringClosesTheScreen) {
    ASSERT_TRUE(presenter->startAuthenticationUI(webView));
    host.step(2.1);
    presenter->showAuthenticationServerAlert("");
    ASSERT_TRUE(presenter->authenticationServerAlert());
    EXPECT_EQ(presenter->authenticationServerAlert()->message(), "authenticationPresenterServerAlertMessage");
    // While the alert is up, hiding stops the spinner but keeps the screen, since the alert still
    // needs an answer. Pressing the button finishes the close: the presenter drops the alert and
    // the screen together, and the dismissal ends within the next second.
    presenter->hideAuthenticationUI();
    ASSERT_TRUE(screen());
    EXPECT_TRUE(screen()->view()->viewWithTag(KPXAuthenticationViewController::kActivityIndicatorTag)->isHidden());
    host.step(0.5);
    EXPECT_TRUE(presented());
    press(*presenter->authenticationServerAlert(), 0);
    EXPECT_FALSE(presenter->authenticationServerAlert());
    EXPECT_FALSE(screen());
    host.step(1);
    EXPECT_FALSE(presented());
}

TEST_F(SignInScreenTest, TheServerAlertSaysWhyWhenTheReasonIsKnown) {
    ASSERT_TRUE(presenter->startAuthenticationUI(webView));
    // The reason is appended to the standard message after a blank line. No host time passes in
    // this test, so the alert comes up while the screen is still in its delay, and answering it
    // must remove the screen in that state as well.
    presenter->showAuthenticationServerAlert("The desktop's browser could not be opened.");
    ASSERT_TRUE(presenter->authenticationServerAlert());
    EXPECT_EQ(presenter->authenticationServerAlert()->message(),
              "authenticationPresenterServerAlertMessage\n\nThe desktop's browser could not be opened.");
    presenter->hideAuthenticationUI();
    press(*presenter->authenticationServerAlert(), 0);
    EXPECT_FALSE(presenter->authenticationServerAlert());
    EXPECT_FALSE(screen());
}

TEST_F(SignInScreenTest, OfflineTheAlertAnswersNoAndNoScreenIsMade) {
    // The fake network still reports WiFi; the state set on the account is what makes the start
    // refuse. It refuses before creating a screen or raising the blocker, so there is nothing to
    // clean up.
    account->setNetworkState(KPXAccountModel::kNoNetwork);
    EXPECT_FALSE(presenter->startAuthenticationUI(webView));
    EXPECT_FALSE(screen());
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    // An empty holder refuses the same way, and the null presenter too.
    EXPECT_FALSE(KPXAuthenticationPresenter::nullPresenter()->startAuthenticationUI(webView));
}

TEST_F(SignInScreenTest, TheExpiredAlertsSignOutClearsTheAccount) {
    // Both values start out different from what signing out must leave behind, so the checks at
    // the end cannot pass by default.
    account->setAuthenticationState(KPXAccountModel::kSigningIn);
    account->setAuthenticationExpired(true);
    presenter->showAuthenticationExpiredAlert();
    // The presenter drops its alert when a button is pressed, so the test holds its own reference
    // across the press.
    const auto alert = presenter->authenticationExpiredAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "");
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "authenticationPresenterExpiredAlertSignOutButton");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "authenticationPresenterExpiredAlertSignInAgainButton");
    press(*alert, 0);
    EXPECT_FALSE(presenter->authenticationExpiredAlert());
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedOut);
    EXPECT_FALSE(account->authenticationExpired());
}

// Tests single transitions, each from a state set by hand. A request that goes against a running
// animation is not carried out at once but remembered in a combined state: closing while appearing
// gives AppearingThenClose. A contrary request takes the memory back, so closing in
// DisappearingThenShow returns to plain Disappearing. The last four rows call the view callbacks
// directly, which is how the machine learns that an animation began or ended.
TEST_F(SignInScreenTest, TransitionsThatCrossARunningAnimation) {
    struct Case {
        const char* name;
        int from;
        std::function<void(KPXAuthenticationViewController&)> operation;
        int to;
    };
    const Case cases[] = {
        {"close while appearing", KPXAuthenticationViewStateAppearing, [](auto& s) { s.closeView(); },
         KPXAuthenticationViewStateAppearingThenClose},
        {"show while disappearing", KPXAuthenticationViewStateDisappearing, [](auto& s) { s.showView(); },
         KPXAuthenticationViewStateDisappearingThenShow},
        {"delayed show while disappearing", KPXAuthenticationViewStateDisappearing,
         [](auto& s) { s.showViewAfterDelay(2); }, KPXAuthenticationViewStateDisappearingThenShow},
        {"close drops a pending re-show", KPXAuthenticationViewStateDisappearingThenShow, [](auto& s) { s.closeView(); },
         KPXAuthenticationViewStateDisappearing},
        {"show while visible", KPXAuthenticationViewStateVisible, [](auto& s) { s.showView(); },
         KPXAuthenticationViewStateVisible},
        {"delayed show while visible", KPXAuthenticationViewStateVisible, [](auto& s) { s.showViewAfterDelay(2); },
         KPXAuthenticationViewStateVisible},
        {"close while hidden", KPXAuthenticationViewStateHidden, [](auto& s) { s.closeView(); },
         KPXAuthenticationViewStateHidden},
        {"cancel while visible keeps it", KPXAuthenticationViewStateVisible, [](auto& s) { s.cancelShowView(); },
         KPXAuthenticationViewStateVisible},
        {"will appear", KPXAuthenticationViewStateHidden, [](auto& s) { s.viewWillAppear(true); },
         KPXAuthenticationViewStateAppearing},
        {"did appear", KPXAuthenticationViewStateAppearing, [](auto& s) { s.viewDidAppear(true); },
         KPXAuthenticationViewStateVisible},
        {"will disappear", KPXAuthenticationViewStateVisible, [](auto& s) { s.viewWillDisappear(true); },
         KPXAuthenticationViewStateDisappearing},
        {"did disappear", KPXAuthenticationViewStateDisappearing, [](auto& s) { s.viewDidDisappear(true); },
         KPXAuthenticationViewStateHidden},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh screen for each case keeps a remembered request or timer from leaking into the
        // next one.
        auto screen = KPXAuthenticationViewController::createController();
        EXPECT_EQ(screen->viewState(), KPXAuthenticationViewStateHidden);
        screen->view();
        // Forcing the state replaces the animation that would normally lead to it, so no host time
        // has to pass.
        screen->setViewState(c.from);
        c.operation(*screen);
        EXPECT_EQ(screen->viewState(), c.to);
        EXPECT_FALSE(presented());
        // This matters for the delayed-show rows: when the screen is visible or disappearing, the
        // request must not start a new wait with the blocker up.
        EXPECT_FALSE(KPXActivityBlocker::isShowing());
    }
}

// Follows a remembered close to its end, with real animations instead of forced states.
TEST_F(SignInScreenTest, AScreenClosedWhileAppearingClosesOnceItHasAppeared) {
    ASSERT_TRUE(presenter->startAuthenticationUI(webView));
    presenter->showAuthenticationUI();
    // Taken before hiding, because the checks afterwards need the screen even if the presenter no
    // longer refers to it.
    auto appearing = screen();
    EXPECT_EQ(appearing->viewState(), KPXAuthenticationViewStateAppearing);
    presenter->hideAuthenticationUI();
    EXPECT_EQ(appearing->viewState(), KPXAuthenticationViewStateAppearingThenClose);
    // Two seconds leave room for both animations in turn: the screen finishes appearing, then the
    // remembered close takes it away.
    host.step(2);
    EXPECT_EQ(appearing->viewState(), KPXAuthenticationViewStateHidden);
    EXPECT_FALSE(presented());
}

TEST_F(SignInScreenTest, PadAndPhoneFramesAndOrientations) {
    using O = ui::InterfaceOrientation;
    struct Case {
        int idiom;
        cg::Size size;
        cg::Rect webFrame;
        bool landscape;
        // One bit per orientation value: 30 is 2 + 4 + 8 + 16, the bits of orientations 1 to 4,
        // and 2 is the bit of portrait alone.
        unsigned mask;
    };
    // The pad allows landscape and the phone is portrait only. In both, the web view gets the
    // height below the 44-point bar: 644 - 44 = 600 and 480 - 44 = 436.
    for (const Case c : {Case{kpx::kUserInterfaceIdiomPad, {600, 644}, {0, 44, 600, 600}, true, 30u},
                         Case{kpx::kUserInterfaceIdiomPhone, {320, 480}, {0, 44, 320, 436}, false, 2u}}) {
        // The idiom must be set before the screen is created, as its size and orientation answers
        // are expected to follow it.
        kpx::UIDeviceSetUserInterfaceIdiom(c.idiom);
        auto screen = KPXAuthenticationViewController::createController();
        EXPECT_EQ(screen->view()->frame(), cg::Rect({0, 0}, c.size));
        EXPECT_EQ(screen->view()->subviews().size(), 4u);
        screen->addWebView(webView);
        EXPECT_EQ(webView->frame(), c.webFrame);
        // The last subview is drawn on top, so a loaded page covers the four views that the screen
        // builds for itself.
        EXPECT_EQ(screen->view()->subviews().back(), webView);
        EXPECT_TRUE(screen->viewSupportsInterfaceOrientation(static_cast<int>(O::Portrait)));
        EXPECT_EQ(screen->viewSupportsInterfaceOrientation(static_cast<int>(O::LandscapeLeft)), c.landscape);
        EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(O::LandscapeRight), c.landscape);
        EXPECT_EQ(screen->shouldAutorotate(), c.landscape);
        // The status bar lock is the reverse of landscape support: it holds on the phone and is
        // off on the pad.
        EXPECT_EQ(screen->lockStatusBarToViewOrientation(), !c.landscape);
        EXPECT_EQ(screen->supportedInterfaceOrientations(), c.mask);
        screen->addWebView(nullptr);
        EXPECT_FALSE(screen->webView());
        // Both cases share this web view, so it leaves the first screen before the second one adds
        // it.
        webView->removeFromSuperview();
    }
}

}  // namespace
