#pragma once
// Signing in as a person does on this machine: from the settings panel's My Account, whose Sign In opens
// the identity double's page in the desktop's browser (the scripted one, which the caller holds and fills
// in); and the application's resources with an Info.plist naming the doubles it is to talk to.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "platform/foundation/value.h"
#include "platform/graphics/geometry.h"

class KPXAccountModel;

namespace test_services {
class IdentityService;
}

namespace journeys::screens {

// The identity client the application is configured with, which the cloud-storage double expects as key.
inline constexpr const char* kIdentityClientID = "dorvo-client";
// The settings panel's My Account row; on My Account its sign-in (or -out) button and Close.
inline constexpr cg::Point kMyAccountRow{863, 287};
inline constexpr cg::Point kAccountButton{185, 195};
inline constexpr cg::Point kAccountClose{514, 731};

// The running application's account, once its framework model exists.
std::shared_ptr<KPXAccountModel> account();
bool isSignedIn();

// Lets the application run until `done` holds: the doubles answer over real sockets, in their own time.
// False (and a failed check) when it does not within a generous bound.
bool runUntil(JourneyDriver& d, const std::function<bool()>& done, const std::string& what);

// From the first launch's upsell page: My Account's Sign In, the browser's round trip, then Close, which
// leaves the organizer with the settings panel open. False when the sign-in never comes back.
bool signInFromMyAccount(JourneyDriver& d);

// The settings that send sign-in to the identity double and the account's storage to `storageURL`.
ns::Dictionary identitySettings(const test_services::IdentityService& identity, const std::string& storageURL);

// A copy of the application's resources beside `home` whose Info.plist has `settings` laid over its own;
// the folder to name in DORVO_RESOURCES.
std::filesystem::path resourcesWithSettings(const std::filesystem::path& home, const ns::Dictionary& settings);

// A journey test whose runs see such a copy of the resources (named in DORVO_RESOURCES); it goes with the test.
class SettingsJourneyTest : public JourneyTest {
protected:
    void TearDown() override;
    void useSettings(const ns::Dictionary& settings);

private:
    std::filesystem::path resources_;
};

}  // namespace journeys::screens
