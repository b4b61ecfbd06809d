/*
 * Drives a sign-in through the application's own screens and builds the settings that point it at
 * the test doubles. signInFromMyAccount makes the clicks, then hands isSignedIn to runUntil, which
 * polls the account model while the driver lets the application work. identitySettings makes the
 * dictionary that resourcesWithSettings writes into a folder of its own.
 */
#include "app/tests/journeys/signing_in.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/tests/journeys/dorvo_screens.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "testing/services/identity_service.h"
#include "testing/services/service_doubles.h"

namespace journeys::screens {

std::shared_ptr<KPXAccountModel> account() {
    auto model = KPXModel::instance();
    return model ? model->accountData() : nullptr;
}

bool isSignedIn() {
    // No model or no account yet counts as not signed in, so polling can begin before either
    // exists.
    const auto a = account();
    return a && a->authenticationState() == KPXAccountModel::kSignedIn;
}

bool runUntil(JourneyDriver& d, const std::function<bool()>& done, const std::string& what) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        // The deadline is looked at only after `done` has failed, so a condition that already
        // holds passes however late it is.
        if (std::chrono::steady_clock::now() > giveUp) return d.check(false, what);
        d.waitForIdle(0.2);
        std::this_thread::yield();
    }
    d.waitForIdle();
    return true;
}

bool signInFromMyAccount(JourneyDriver& d) {
    toTheSettingsPanel(d);
    d.click(kMyAccountRow, "my account");
    d.click(kAccountButton, "sign in");
    // Kept rather than returned at once, so that Close is clicked after a timeout too.
    const bool signedIn = runUntil(d, isSignedIn, "the browser's sign-in comes back to the application");
    d.click(kAccountClose, "close");
    return signedIn;
}

ns::Dictionary identitySettings(const test_services::IdentityService& identity, const std::string& storageURL) {
    const std::string identityURL = identity.environment();
    return ns::Dictionary{
        {"DorvoIdentityServiceURLs", ns::Dictionary{{"stage", identityURL}, {"production", identityURL}}},
        {"DorvoCloudStorageAPIURLs", ns::Dictionary{{"stage", storageURL}, {"production", storageURL}}},
        {"DorvoIdentityClientID", kIdentityClientID},
        {"DorvoIdentityClientSecret", "s3cret"},
    };
}

std::filesystem::path resourcesWithSettings(const std::filesystem::path& home, const ns::Dictionary& settings) {
    // A home of /tmp/a gives /tmp/a-resources; a failed write is recorded as a test failure, yet
    // the path is still returned.
    auto folder = home.parent_path() / (home.filename().string() + "-resources");
    EXPECT_TRUE(test_services::writeResourcesWithSettings(folder.string(), settings)) << folder;
    return folder;
}

}  // namespace journeys::screens
