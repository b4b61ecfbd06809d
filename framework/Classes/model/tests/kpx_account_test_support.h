/*
 * Lets tests run the account service with real threads, a real main loop and loopback servers,
 * while the user, browser and screen are scripted. The test thread plays the main thread: while a
 * Worker blocks in refresh(), the test has to turn the loop through runUntil() or settle(), or the
 * attempt makes no progress. SetUp() points Info.plist at the doubles before a service is made,
 * and TearDown() lets leftover work finish before it removes what that work may still use.
 */
#pragma once
// What the account tests share: the identity-service and cloud-storage doubles named in a fresh Info.plist,
// the scripted browser, a presenter and a service delegate that record every call as a line, workers that
// block in refresh(), and a main loop driven until a condition holds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/Classes/model/kpx_account_service.h"
#include "framework/Classes/services/kpx_keychain.h"
#include "framework/Classes/view/kpx_authentication_seams.h"
#include "identity/tvex_qis_client.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"
#include "platform/uikit/web_view.h"
#include "testing/bundle_with_info.h"
#include "testing/browser/scripted_browser.h"
#include "testing/services/cloud_storage_profile.h"
#include "testing/services/identity_service.h"

namespace account_testing {

using Lines = std::vector<std::string>;

class RecordingPresenter : public IKPXAuthenticationPresenter {
public:
    // What startAuthenticationUI() answers; false plays a presenter that cannot bring up the
    // screen.
    bool startAnswer = true;
    Lines calls;
    // The view last handed over, kept so that a test can compare it with the service's own.
    std::shared_ptr<ui::WebView> webView;

    bool startAuthenticationUI(const std::shared_ptr<ui::WebView>& view) override {
        calls.push_back("start");
        webView = view;
        return startAnswer;
    }
    void showAuthenticationUI() override { calls.push_back("show"); }
    void hideAuthenticationUI() override { calls.push_back("hide"); }
    void showAuthenticationServerAlert(const std::string& reason) override {
        // The reason becomes part of the line, so a test can check the wording; an empty one
        // leaves the bare "server alert".
        calls.push_back(reason.empty() ? "server alert" : "server alert: " + reason);
    }
    void showAuthenticationExpiredAlert() override { calls.push_back("expired alert"); }
};

class RecordingServiceDelegate : public KPXAccountServiceDelegate {
public:
    Lines calls;
    // The line gives user ID, email, name, first name and last name in that order. A missing value
    // is written as "nil", which keeps it apart from an empty string, which would leave only a
    // gap.
    void accountDidAuthenticate(IKPXAccountService&, const std::optional<std::string>& userId,
                                const std::optional<std::string>& email, const std::optional<std::string>& name,
                                const std::optional<std::string>& firstName,
                                const std::optional<std::string>& lastName) override {
        auto text = [](const std::optional<std::string>& t) { return t ? *t : std::string("nil"); };
        calls.push_back("authenticated " + text(userId) + " " + text(email) + " " + text(name) + " " +
                        text(firstName) + " " + text(lastName));
    }
    void accountDidDeauthenticate(IKPXAccountService&) override { calls.push_back("deauthenticated"); }
    void accountDidFailToAuthenticate(IKPXAccountService&) override { calls.push_back("failed"); }
    void accountDidReceiveDeviceToken(IKPXAccountService&) override { calls.push_back("device token"); }
    void deviceTokenDidExpire(IKPXAccountService&) override { calls.push_back("expired"); }
};

// A worker thread blocked in refresh() until the attempt ends.
class Worker {
public:
    // The thread starts at once and stores 1 or 0 when refresh() returns. It captures this, so a
    // Worker must stay where it was built.
    template <typename Refresh>
    explicit Worker(Refresh refresh) : thread_([this, refresh] { result_.store(refresh() ? 1 : 0); }) {}
    // Joins unless answer() already has, since destroying a joinable std::thread terminates the
    // program.
    ~Worker() {
        if (thread_.joinable()) thread_.join();
    }
    bool done() const { return result_.load() >= 0; }
    // The answer once done; joins the thread.
    bool answer() {
        // Call this once, and after done(): a second join throws, and joining too early blocks the
        // main thread that the refresh may be waiting for.
        thread_.join();
        return result_.load() == 1;
    }

private:
    // -1 while running, then 0 for no or 1 for yes. It is declared before thread_ so that it is
    // initialised before the thread can write to it.
    std::atomic<int> result_{-1};
    std::thread thread_;
};

class AccountServiceTest : public ::testing::Test {
protected:
    static constexpr const char* kClientID = "dorvo-client";
    static constexpr const char* kSecret = "s3cret";

    void SetUp() override {
        TVEXQISSession::registerForKeyedUnarchiving();
        // Tokens stored by an earlier test would otherwise be found by this one's service.
        KPXKeychain::resetStoresForTesting();
        writeInfo(identity.environment(), cloud.baseURL());
        KPXAuthenticationPresenter::setInstance(presenter);
        browser.typedValues = {{"username", "ada"}, {"password", "pa55word"}};
    }
    void TearDown() override {
        // No page load of the browser outlives the test.
        runUntil([&] { return browser.isIdle(); });
        // Drops a request that a silent endpoint would keep open, then drains the loop while the
        // presenter and bundle are still installed.
        TVEXQISClient::disposeRequest();
        ns::RunLoop::main().runUntilIdle();
        KPXAuthenticationPresenter::setInstance(nullptr);
        ns::Bundle::setMain(nullptr);
        KPXKeychain::resetStoresForTesting();
    }

    // Info.plist naming the doubles (or nothing, for empty addresses).
    void writeInfo(const std::string& identityURL, const std::string& storageURL, const ns::Dictionary& extra = {}) {
        ns::Dictionary info;
        if (!identityURL.empty()) {
            // Both environments name the same server, so the double is reached whichever one the
            // service picks.
            info["DorvoIdentityServiceURLs"] = ns::Dictionary{{"stage", identityURL}, {"production", identityURL}};
        }
        if (!storageURL.empty()) {
            info[kKPXCloudStorageAPIURLsKey] = ns::Dictionary{{"stage", storageURL}, {"production", storageURL}};
        }
        // Applied last, so an extra entry replaces one of the same name set above.
        for (const auto& [key, value] : extra) info[key] = value;
        test_support::useBundleWithInfo(info);
    }

    // With a device token refresh() can sign in silently; without one only the screen is left. The
    // other values are fixed, so that tests can look for them in requests.
    std::shared_ptr<KPXAccountService> makeService(std::optional<std::string> deviceToken = std::nullopt) {
        auto made = KPXCreateAccountServiceForDeviceToken(kKPXEnvironmentProduction, kClientID, kSecret, "st-1",
                                                          std::nullopt, std::nullopt, std::move(deviceToken),
                                                          "guid-1", "Desk", "1.0", delegate);
        return made;
    }

    // Drives the main loop until `done` holds (a generous bound only guards against a hang).
    bool runUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The deadline is part of the condition, so a hang ends the loop and not the whole run.
        // The condition is evaluated repeatedly and must have no side effects.
        ns::RunLoop::main().runUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
        // Work queued by the last turn still runs, so that calls recorded just after the condition
        // came true are seen by the checks.
        ns::RunLoop::main().runUntilIdle();
        // Asked again, so that a timeout is reported as false.
        return done();
    }
    bool settle() {
        // For calls without a worker to wait on, such as a sign-out: neither a request nor a page
        // may be pending.
        return runUntil([&] { return !TVEXQISClient::hasRequestInFlight() && browser.isIdle(); });
    }
    // Counts only the fixture's own server; tests that make another one must ask that one.
    std::size_t tokenRequests() const { return identity.requests("/qis/token").size(); }

    // A fresh application before anything installs itself in it (the browser is its open-URL handler),
    // whatever earlier tests launched.
    struct FreshApplication {
        FreshApplication() { ui::Application::resetForTesting(); }
    } freshApplication;
    // Members are built from top to bottom, so the host and the doubles must stay below
    // freshApplication, or its reset would undo what they installed.
    host::HeadlessHost host;
    test_services::IdentityService identity;
    // Accepts the first access token the identity double issues, so a service that has just signed
    // in can fetch its profile and quota.
    test_services::CloudStorageProfileService cloud{test_services::IdentityService::accessToken(1), kClientID};
    test_browser::ScriptedBrowser browser;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<RecordingServiceDelegate> delegate = std::make_shared<RecordingServiceDelegate>();
};

}  // namespace account_testing
