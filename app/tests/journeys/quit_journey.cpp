// Quitting whatever the network does. The window is closed while a sign-in waits in the desktop's browser,
// whose page the user never finishes; Ctrl+C comes while a colour-theme request waits on a service that takes
// the request and never answers. Each time the open page is saved, and the application's process has ended by
// the time the test looks (the runner waits for it: a process that never ends shows as the test's time-out),
// without leaving behind work that it had to give up on. Work that nothing can cancel is left behind after a
// short while, and a signal that comes once the event loop has ended ends the process at once.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/kept_pages.h"
#include "app/tests/journeys/signing_in.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/operation_queue.h"
#include "platform/uikit/application.h"
#include "testing/browser/scripted_browser.h"
#include "testing/http_server/hostile_answers.h"
#include "testing/services/cloud_storage_profile.h"
#include "testing/services/color_theme_service.h"
#include "testing/services/identity_service.h"

namespace journeys {
namespace {

using namespace screens;
using test_services::IdentityService;

// The share menu's item that sends the page to the desktop application.
constexpr cg::Point kShareMenuSendToDesktop{-132, 212};
constexpr const char* kThemeRequestArrived = "theme-request-arrived";
// What the application logs about work its end had to leave behind.
constexpr const char* kLeftBehind = "quits without waiting";

RegisteredScript quitWhileSigningIn("quit-while-a-sign-in-waits", [](JourneyDriver& d) {
    test_browser::ScriptedBrowser browser;
    browser.followsPages = false;  // the user never finishes the page
    openTheFirstPage(d);
    d.mouseDrag(line({300, 300}, {650, 300}), "a line");
    // Sending the page to the desktop asks a signed-out user to sign in first.
    d.click(shareButton(d), "share button");
    d.click(belowShare(d, kShareMenuSendToDesktop), "send to the desktop");
    while (browser.openedURLs().empty()) d.waitForIdle(0.2);
    const auto signingIn = account();
    d.check(signingIn && signingIn->authenticationState() == KPXAccountModel::kSigningIn,
            "a sign-in waits for the browser");
    d.picture("the sign-in waits");
});

RegisteredScript quitWhileThemesWait("quit-while-a-theme-request-waits", [](JourneyDriver& d) {
    test_browser::ScriptedBrowser browser;
    browser.typedValues = {{"username", "ada"}, {"password", "pa55word"}};
    if (!signInFromMyAccount(d)) return;
    d.click(kOrganizerEmptyGrid, "close the settings panel");
    d.click(organizerTile(0), "open the first page");
    d.mouseDrag(line({300, 300}, {650, 300}), "a line");
    // Opening the picker asks for a synchronisation, whose first request the service holds unanswered.
    openTheThemesTab(d);
    waitForMark(d, kThemeRequestArrived);
    d.quitBySignal(SIGINT);
});

// Work the quit cannot cancel: an operation that blocks until the process ends, on a queue of its own.
void queueWorkThatNeverEnds(ns::OperationQueue& queue, std::function<void()> first = {}) {
    queue.setName("Never Ending");
    queue.addOperationWithBlock([first = std::move(first)] {
        if (first) first();
        std::promise<void>().get_future().wait();
    });
}

RegisteredScript quitLeavingWorkBehind("quit-leaving-work-behind", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.mouseDrag(line({300, 300}, {650, 300}), "a line");
    static const auto stuck = ns::OperationQueue::make();
    queueWorkThatNeverEnds(*stuck);
});

// A second signal while the application already quits, here as it is told that it terminates, after the
// event loop has ended: the process ends at once, as the signal's own action ends it.
RegisteredScript signalWhileQuitting("signal-while-quitting", [](JourneyDriver& d) {
    pastTheUpsell(d);
    static std::promise<void> terminating;
    static const ns::ObserverToken observation = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ApplicationWillTerminateNotification, nullptr,
        [](const ns::Notification&) { terminating.set_value(); });
    static const auto stuck = ns::OperationQueue::make();
    queueWorkThatNeverEnds(*stuck, [] {
        terminating.get_future().wait();
        ::kill(::getpid(), SIGTERM);
    });
    d.quitBySignal(SIGTERM);
});

class QuitJourney : public SettingsJourneyTest {
protected:
    void expectEndedInOrderWithThePageSaved(const AppRun& run) {
        EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.log.find(kLeftBehind), std::string::npos) << "what waited was cancelled, not left behind";
        EXPECT_EQ(figuresOfTheOnlyPage(home()), 1) << "the open page was saved with its line";
    }

    IdentityService identity_;
    test_services::CloudStorageProfileService cloud_{IdentityService::accessToken(1), kIdentityClientID};
};

TEST_F(QuitJourney, ClosingTheWindowWhileASignInWaitsInTheBrowserEndsTheProcess) {
    useSettings(identitySettings(identity_, cloud_.baseURL()));
    const AppRun run = runApp("quit-while-a-sign-in-waits", home());
    expectEndedInOrderWithThePageSaved(run);
    EXPECT_TRUE(identity_.requests("/qis/authorize/submit").empty());
}

TEST_F(QuitJourney, CtrlCWhileAThemeRequestWaitsOnASilentServiceEndsTheProcess) {
    // The colour-theme service takes every request and never answers.
    test_services::ColorThemeService themes;
    const auto home = this->home();
    themes.server().setInterceptor([home](const test_http::RecordedRequest& request) {
        setJourneyMark(home, kThemeRequestArrived);
        return std::optional(test_http::hostileAnswer(test_http::Hostility::NeverAnswer, {}, request));
    });
    ns::Dictionary settings = identitySettings(identity_, cloud_.baseURL());
    const std::string themesURL = themes.baseURL();
    settings["DorvoColorThemeServiceURLs"] = ns::Dictionary{{"staging", themesURL}, {"production", themesURL}};
    settings["DorvoColorThemeApplicationKey"] = "theme-app-key";
    useSettings(settings);
    const AppRun run = runApp("quit-while-a-theme-request-waits", home);
    expectEndedInOrderWithThePageSaved(run);
    EXPECT_EQ(themes.requestLines(), std::vector<std::string>{test_services::ColorThemeService::pageRequestLine(0)});
}

// Work that cannot be cancelled does not hold the process: after a short while it is left behind, said so in
// the log, and the process ends with the page saved.
TEST_F(QuitJourney, WorkThatNeverEndsIsLeftBehindAndThePageIsStillSaved) {
    const AppRun run = runApp("quit-leaving-work-behind", home());
    EXPECT_TRUE(run.exited) << "ended by signal " << run.signal;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.log.find(std::string(kLeftBehind) + " for the work of \"Never Ending\" with 1 operation"),
              std::string::npos)
        << run.log;
    EXPECT_EQ(figuresOfTheOnlyPage(home()), 1);
}

TEST_F(QuitJourney, ASignalAfterTheEventLoopEndedEndsTheProcessAtOnce) {
    const AppRun run = runApp("signal-while-quitting", home());
    EXPECT_FALSE(run.exited);
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_EQ(run.log.find(kLeftBehind), std::string::npos) << "it did not wait for the work it would leave";
}

}  // namespace
}  // namespace journeys
