// Signing in from My Account against the identity and cloud-storage doubles on this machine: the desktop's
// browser is the scripted one, which fills the sign-in page and follows its redirect back to the application.
// Signed in, the page shows the account and its storage figures; Sign Out brings the welcome back. An expired
// sign-in asks the user on the organizer; answering Sign In and then cancelling the sign-in screen leaves the
// account signed out.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"
#include "app/tests/journeys/signing_in.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/view/kpx_authentication_view_controller_presenter.h"
#include "platform/foundation/random_bytes.h"
#include "testing/browser/scripted_browser.h"
#include "testing/services/cloud_storage_profile.h"
#include "testing/services/identity_service.h"

namespace journeys {
namespace {

using namespace screens;
using test_services::IdentityService;

// The organizer's settings button, which opens the settings panel after the first launch.
constexpr cg::Point kOrganizerSettings{996, 21};
// The expired sign-in alert's right answer, and the sign-in screen's Cancel at the left of its header (the
// pad's 600 × 644 form sheet, centred 20 points above the middle).
constexpr cg::Point kExpiredAlertSignIn{578, 421};
constexpr cg::Point kSignInCancel{253, 64};
// The sign-in's server alert: its text, and its only button, OK.
const cg::Rect kServerAlertText{390, 310, 244, 105};
constexpr cg::Point kServerAlertOK{511, 455};

RegisteredScript signIn("sign-in-from-my-account", [](JourneyDriver& d) {
    test_browser::ScriptedBrowser browser;
    browser.typedValues = {{"username", "ada"}, {"password", "pa55word"}};
    toTheSettingsPanel(d);
    d.click(kMyAccountRow, "my account");
    const auto signedOut = d.screen();
    d.check(whiteIn(signedOut, {140, 186, 100, 18}) > 20, "the Sign In button carries its label");

    d.click(kAccountButton, "sign in");
    if (!runUntil(d, isSignedIn, "the browser's sign-in comes back to the application")) {
        return;
    }
    d.check(!browser.openedURLs().empty() && browser.openedURLs().front().find("/qis/authorize") != std::string::npos,
            "the sign-in page opened in the desktop's browser");
    runUntil(d, [] { return account()->storageQuota() == 2; }, "the storage figures arrive");
    d.picture("signed in");
    const auto page = d.screen();
    // The identity line replaces the welcome, the button moves up under it, and the storage block shows.
    d.check(whiteIn(page, {50, 108, 400, 16}) > 60, "the Tavex ID line with the e-mail");
    d.check(whiteIn(page, {50, 204, 300, 18}) > 20, "the storage block's caption");
    d.check(whiteIn(page, {50, 238, 400, 16}) > 40, "the storage used");
    d.check(markedIn(page, {50, 262, 270, 40}) > 0, "the storage level bar");
    // The amounts written over the bar in dark grey read on its light track.
    int lightest = 0, darkest = 255;
    for (double y = 272; y < 292; ++y)
        for (double x = 130; x < 240; ++x) {
            const Rgb c = colourAt(page, {x, y});
            lightest = std::max(lightest, c[1]);
            darkest = std::min(darkest, c[1]);
        }
    d.check(lightest > 190 && darkest < 160, "the storage amounts read on the bar");

    d.click({185, 156}, "sign out");
    runUntil(d, [] { return account()->authenticationState() == KPXAccountModel::kSignedOut; }, "signed out");
    const auto after = d.screen();
    d.check(whiteIn(after, {90, 125, 380, 20}) > 100, "the welcome text is back");
    d.check(whiteIn(after, {140, 186, 100, 18}) > 20, "and the Sign In button under it");
    d.click(kAccountClose, "close");
});

class SignInJourney : public JourneyTest {
protected:
    void TearDown() override {
        unsetenv("DORVO_RESOURCES");
        JourneyTest::TearDown();
    }
    std::filesystem::path resourcesNamingTheDoubles() {
        return resourcesWithSettings(home(), identitySettings(identity, cloud.baseURL()));
    }

    IdentityService identity;
    test_services::CloudStorageProfileService cloud{IdentityService::accessToken(1), kIdentityClientID};
};

TEST_F(SignInJourney, SignInFromMyAccountShowsTheStorageAndSignsOut) {
    const auto folder = resourcesNamingTheDoubles();
    setenv("DORVO_RESOURCES", folder.c_str(), 1);
    const AppRun run = runApp("sign-in-from-my-account", home());
    std::filesystem::remove_all(folder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(identity.requests("/qis/authorize/submit").size(), 1u);
    EXPECT_GE(identity.tokensIssued(), 1);
    EXPECT_EQ(identity.requests("/qis/logout/v1").size(), 1u);
}

RegisteredScript signInAndQuit("sign-in-and-quit", [](JourneyDriver& d) {
    test_browser::ScriptedBrowser browser;
    browser.typedValues = {{"username", "ada"}, {"password", "pa55word"}};
    signInFromMyAccount(d);
});

RegisteredScript expiredThenCancel("expired-sign-in-then-cancel", [](JourneyDriver& d) {
    test_browser::ScriptedBrowser browser;
    browser.followsPages = false;  // the user never finishes the page
    toTheSettingsPanel(d);
    d.click(kOrganizerSettings, "settings");
    d.click(kMyAccountRow, "my account");
    runUntil(d, [] { auto a = account(); return a && a->authenticationExpired(); }, "the sign-in expires");
    // Back on the organizer, the application asks.
    d.click(kAccountClose, "close");
    d.wait(1);
    const auto asking = d.screen();
    d.check(colourAt(asking, {400, 440})[0] > 230, "the expired sign-in alert");
    d.check(account()->authenticationState() == KPXAccountModel::kSigningIn, "signing in while the alert asks");

    // Sign In: the browser gets the page, which the user never finishes; after a moment the sign-in screen
    // shows, and its Cancel gives up. The sign-in waits for the user meanwhile, so time is let pass by frames.
    d.click(kExpiredAlertSignIn, "sign in again", false);
    for (int i = 0; i < 200 && browser.openedURLs().empty(); ++i) d.screen();
    d.check(!browser.openedURLs().empty(), "the sign-in page opened in the desktop's browser");
    for (int i = 0; i < 180; ++i) d.screen();
    d.picture("the sign-in screen");
    const auto sheet = d.screen();
    d.check(isPaper(colourAt(sheet, {512, 600})) && !isPaper(colourAt(sheet, {900, 600})),
            "the sign-in screen over the organizer");
    d.click(kSignInCancel, "cancel", false);
    runUntil(d, [] { return account()->authenticationState() == KPXAccountModel::kSignedOut; },
             "cancelling leaves the account signed out");
    d.check(!account()->authenticationExpired() || account()->authenticationState() == KPXAccountModel::kSignedOut,
            "nothing left half signed in");
});

TEST_F(SignInJourney, AnExpiredSignInAsksAndCancellingItSignsOut) {
    const auto folder = resourcesNamingTheDoubles();
    setenv("DORVO_RESOURCES", folder.c_str(), 1);
    ASSERT_EQ(runApp("sign-in-and-quit", home()).exitCode, 0);
    identity.setTokenReplies({IdentityService::TokenReply::Error});
    const AppRun run = runApp("expired-sign-in-then-cancel", home());
    std::filesystem::remove_all(folder);
    EXPECT_EQ(run.exitCode, 0);
}

// The server alert the sign-in ended with, while it is up.
std::shared_ptr<ui::AlertView> serverAlert() {
    auto presenter =
        std::dynamic_pointer_cast<KPXAuthenticationViewControllerPresenter>(KPXAuthenticationPresenter::instance());
    return presenter ? presenter->authenticationServerAlert() : nullptr;
}

// Sign In from My Account when the sign-in cannot even start: the alert that ends it says why, in words,
// and its OK leaves the account signed out.
void signInEndsSayingWhy(JourneyDriver& d, const std::function<void()>& beforeSignIn, const std::string& reason) {
    toTheSettingsPanel(d);
    d.click(kMyAccountRow, "my account");
    beforeSignIn();
    d.click(kAccountButton, "sign in");
    if (!runUntil(d, [] { return serverAlert() != nullptr; }, "the sign-in ends with an alert")) return;
    d.picture("the alert says why");
    const auto alert = serverAlert();
    d.check(alert->message().find(reason) != std::string::npos, "the alert says: " + reason);
    d.check(markedIn(d.screen(), kServerAlertText) > 200, "the alert's text is on screen");
    d.click(kServerAlertOK, "OK");
    d.check(serverAlert() == nullptr, "the alert is answered");
    d.check(account()->authenticationState() == KPXAccountModel::kSignedOut, "the account stays signed out");
    d.click(kAccountClose, "close");
}

RegisteredScript withoutABrowser("sign-in-without-a-browser", [](JourneyDriver& d) {
    test_browser::ScriptedBrowser browser;
    browser.available = false;
    signInEndsSayingWhy(d, [] {}, "The desktop's browser could not be opened.");
});

RegisteredScript withoutRandomness("sign-in-without-randomness", [](JourneyDriver& d) {
    test_browser::ScriptedBrowser browser;
    signInEndsSayingWhy(
        d, [] { ns::setRandomSourceForTesting([](void*, std::size_t) { return false; }); },
        "The system gave no random numbers to protect the sign-in with, so it was not started.");
    ns::setRandomSourceForTesting(nullptr);
    d.check(browser.openedURLs().empty(), "no page went to the browser");
});

TEST_F(SignInJourney, ASignInThatCannotStartSaysWhyAndSendsNothing) {
    const auto folder = resourcesNamingTheDoubles();
    setenv("DORVO_RESOURCES", folder.c_str(), 1);
    for (const char* script : {"sign-in-without-a-browser", "sign-in-without-randomness"}) {
        SCOPED_TRACE(script);
        // Each a first launch, on a data root of its own.
        const auto runHome = home() / script;
        std::filesystem::create_directories(runHome);
        EXPECT_EQ(runApp(script, runHome).exitCode, 0);
    }
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(identity.server().requests().empty());
}

}  // namespace
}  // namespace journeys
