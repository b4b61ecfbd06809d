// Colour themes: the page's palette dragged onto the picker's Themes tab becomes a saved theme that is
// still there at the next launch. The application is configured for a colour-theme service, and while
// nobody is signed in not one theme request reaches it. Signed in, opening the picker brings the service's
// themes onto the tab, and a theme made there goes up to the service with the account's token.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"
#include "app/tests/journeys/signing_in.h"
#include "app/Classes/model/color_theme.h"
#include "app/Classes/model/color_themes.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/tintra_theme_sync_engine.h"
#include "platform/foundation/operation_queue.h"
#include "testing/browser/scripted_browser.h"
#include "testing/services/cloud_storage_profile.h"
#include "testing/services/color_theme_service.h"
#include "testing/services/identity_service.h"

namespace journeys {
namespace {

using namespace screens;

using test_services::IdentityService;

// An empty theme tile's grey.
constexpr Rgb kEmptyTile{229, 229, 229};
// The colour of every swatch of the theme the service holds before the application first asks.
constexpr std::array<double, 3> kServiceRed{0.85, 0.1, 0.1};
constexpr Rgb kServiceRedShown{217, 26, 26};
constexpr const char* kThemeKey = "theme-app-key";

// The palette dragged onto the row of themes, where it becomes a theme.
void dragThePaletteOntoTheThemes(JourneyDriver& d) {
    std::vector<cg::Point> path(40, kPaletteSwatch2);
    for (const auto& p : line(kPaletteSwatch2, {kThemeTile1.x, kPaletteSwatch2.y}, 20)) path.push_back(p);
    d.mouseDrag(path, "drag the palette onto the themes");
}

std::shared_ptr<ColorThemes> deviceThemes() {
    const auto model = Model::instance();
    return model ? model->colorThemes() : nullptr;
}

// The engine has finished a synchronisation and has nothing more under way.
bool synchronised() {
    const auto engine = std::dynamic_pointer_cast<TintraThemeSyncEngine>(TintraSyncEngine::instance());
    return engine && engine->lastSyncDate() && engine->operationQueue() &&
           engine->operationQueue()->operationCount() == 0;
}

// Every theme on the device has its service id: nothing is waiting to go up.
bool everyThemeHasItsServiceID() {
    const auto themes = deviceThemes();
    if (!themes) return false;
    for (int i = 0; i < themes->numberOfThemesIncludingPendingDeletes(); ++i)
        if (themes->getThemeAtIndexIncludingPendingDeletes(i)->themeID() == 0) return false;
    return true;
}

RegisteredScript addTheme("color-themes-add-from-palette", [](JourneyDriver& d) {
    openTheFirstPage(d);
    openTheThemesTab(d);
    auto shown = d.screen();
    d.check(near(colourAt(shown, kThemeTile1), kEmptyTile, 6), "no theme saved yet: the first tile is empty");
    const Rgb swatch = colourAt(shown, kPaletteSwatch2);

    // A long press on the palette picks it up; dropped on the row of themes it becomes a theme.
    dragThePaletteOntoTheThemes(d);
    auto saved = d.screen();
    d.check(near(colourAt(saved, {kThemeTile1.x, kPaletteSwatch2.y}), swatch, 8),
            "the first tile shows the palette's colours");
    d.check(near(colourAt(saved, kThemeTile2), kEmptyTile, 6), "and only one theme was made");
});

RegisteredScript themeKept("color-themes-kept", [](JourneyDriver& d) {
    openTheFirstPage(d);
    openTheThemesTab(d);
    auto shown = d.screen();
    d.check(near(colourAt(shown, {kThemeTile1.x, kPaletteSwatch2.y}), colourAt(shown, kPaletteSwatch2), 8),
            "the saved theme is still there after a relaunch");
});

RegisteredScript signedInSync("color-themes-signed-in", [](JourneyDriver& d) {
    test_browser::ScriptedBrowser browser;
    browser.typedValues = {{"username", "ada"}, {"password", "pa55word"}};
    if (!signInFromMyAccount(d)) return;
    d.click(kOrganizerEmptyGrid, "close the settings panel");
    d.click(organizerTile(0), "open the first page");

    // Opening the picker asks for a sync: the service's theme comes down and replaces the device's none.
    openTheThemesTab(d);
    if (!runUntil(d, [] { return synchronised() && deviceThemes()->numberOfThemes() == 1; },
                  "the service's theme comes down"))
        return;
    d.picture("the service's theme");
    auto shown = d.screen();
    d.check(near(colourAt(shown, kThemeTile1), kServiceRedShown, 12), "the first tile shows the service's theme");
    d.check(near(colourAt(shown, kThemeTile2), kEmptyTile, 6), "and it is the only one");

    // A theme made on the tab goes up at once and comes back with its service id.
    const Rgb swatch = colourAt(shown, kPaletteSwatch2);
    dragThePaletteOntoTheThemes(d);
    runUntil(d, [] { return synchronised() && deviceThemes()->numberOfThemes() == 2 && everyThemeHasItsServiceID(); },
             "the new theme is on the service");
    d.picture("both themes");
    shown = d.screen();
    const Rgb first = colourAt(shown, {kThemeTile1.x, kPaletteSwatch2.y});
    const Rgb second = colourAt(shown, {kThemeTile2.x, kPaletteSwatch2.y});
    d.check((near(first, kServiceRedShown, 12) && near(second, swatch, 8)) ||
                (near(first, swatch, 8) && near(second, kServiceRedShown, 12)),
            "the tab shows the service's theme and the new one");
});

RegisteredScript restoredSync("color-themes-restored-sign-in", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.check(isSignedIn(), "the account is still signed in");
    openTheThemesTab(d);
    if (!runUntil(d, [] { return synchronised() && deviceThemes()->numberOfThemes() == 1; },
                  "the service's theme comes down"))
        return;
    d.check(near(colourAt(d.screen(), kThemeTile1), kServiceRedShown, 12), "the first tile shows the service's theme");
});

class ColorThemesJourney : public JourneyTest {
protected:
    void TearDown() override {
        unsetenv("DORVO_RESOURCES");
        JourneyTest::TearDown();
    }
    // The application's own resources with the service double named in Info.plist.
    void useTheServiceDouble(ns::Dictionary settings = {}) {
        settings["DorvoColorThemeServiceURLs"] =
            ns::Dictionary{{"staging", service_.baseURL()}, {"production", service_.baseURL()}};
        settings["DorvoColorThemeApplicationKey"] = kThemeKey;
        folder_ = resourcesWithSettings(home(), settings);
        setenv("DORVO_RESOURCES", folder_.c_str(), 1);
    }

    test_services::ColorThemeService service_;
    std::filesystem::path folder_;
};

TEST_F(ColorThemesJourney, APaletteDroppedOnTheThemesIsSavedAndNothingIsSentWhileSignedOut) {
    useTheServiceDouble();
    EXPECT_EQ(runApp("color-themes-add-from-palette", home()).exitCode, 0);
    EXPECT_EQ(runApp("color-themes-kept", home()).exitCode, 0);
    std::filesystem::remove_all(folder_);
    EXPECT_TRUE(service_.server().requests().empty());
}

// Signed in through the identity double, whose first access token the theme service expects.
class SignedInColorThemesJourney : public ColorThemesJourney {
protected:
    IdentityService identity_;
    test_services::CloudStorageProfileService cloud_{IdentityService::accessToken(1), kIdentityClientID};
};

TEST_F(SignedInColorThemesJourney, OpeningThePickerBringsTheServiceThemesAndANewThemeGoesUp) {
    service_.setToken(IdentityService::accessToken(1));
    service_.setAppKey(kThemeKey);
    service_.addTheme("On the service", std::vector<std::array<double, 3>>(5, kServiceRed));
    useTheServiceDouble(identitySettings(identity_, cloud_.baseURL()));
    EXPECT_EQ(runApp("color-themes-signed-in", home()).exitCode, 0);
    std::filesystem::remove_all(folder_);

    // The picker's sync read the list; the new theme went up, and the sync that followed read it back.
    const auto lines = service_.requestLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], test_services::ColorThemeService::pageRequestLine(0));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "POST /api/v2/themes"), 1);
    EXPECT_EQ(lines.back(), test_services::ColorThemeService::pageRequestLine(0));
    for (const auto& request : service_.server().requests())
        EXPECT_EQ(request.header("Authorization").value_or(""), "Bearer " + IdentityService::accessToken(1));
    const auto held = service_.themes();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1].at("name").stringValue(), "Tavex Dorvo Theme");
    EXPECT_EQ(held[1].at("swatches").arrayValue().size(), 5u);
}

TEST_F(SignedInColorThemesJourney, AfterARelaunchTheRestoredAccountStillSynchronises) {
    service_.setToken(IdentityService::accessToken(1));
    service_.setAppKey(kThemeKey);
    useTheServiceDouble(identitySettings(identity_, cloud_.baseURL()));
    ASSERT_EQ(runApp("sign-in-and-quit", home()).exitCode, 0);
    EXPECT_TRUE(service_.requestLines().empty());
    // The relaunch keeps only the device token; the access token it works with is the next one issued.
    service_.setToken(IdentityService::accessToken(identity_.tokensIssued() + 1));
    service_.addTheme("On the service", std::vector<std::array<double, 3>>(5, kServiceRed));
    const int issuedBefore = identity_.tokensIssued();
    EXPECT_EQ(runApp("color-themes-restored-sign-in", home()).exitCode, 0);
    std::filesystem::remove_all(folder_);
    // One silent refresh fetched the access token the list was read with.
    EXPECT_EQ(identity_.tokensIssued(), issuedBefore + 1);
    EXPECT_EQ(service_.requestLines(),
              std::vector<std::string>{test_services::ColorThemeService::pageRequestLine(0)});
    const std::string bearer = "Bearer " + IdentityService::accessToken(issuedBefore + 1);
    for (const auto& request : service_.server().requests())
        EXPECT_EQ(request.header("Authorization").value_or(""), bearer);
}

}  // namespace
}  // namespace journeys
