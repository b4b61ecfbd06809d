// Colour themes: the page's palette dragged onto the picker's Themes tab becomes a saved theme that is
// still there at the next launch. The application is configured for a colour-theme service, and while
// nobody is signed in not one theme request reaches it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"
#include "platform/foundation/bundle.h"
#include "testing/bundle_with_info.h"
#include "testing/services/color_theme_service.h"

namespace journeys {
namespace {

using namespace screens;

// An empty theme tile's grey.
constexpr Rgb kEmptyTile{229, 229, 229};

RegisteredScript addTheme("color-themes-add-from-palette", [](JourneyDriver& d) {
    openTheFirstPage(d);
    openTheThemesTab(d);
    auto shown = d.screen();
    d.check(near(colourAt(shown, kThemeTile1), kEmptyTile, 6), "no theme saved yet: the first tile is empty");
    const Rgb swatch = colourAt(shown, kPaletteSwatch2);

    // A long press on the palette picks it up; dropped on the row of themes it becomes a theme.
    std::vector<cg::Point> path(40, kPaletteSwatch2);
    for (const auto& p : line(kPaletteSwatch2, {kThemeTile1.x, kPaletteSwatch2.y}, 20)) path.push_back(p);
    d.mouseDrag(path, "drag the palette onto the themes");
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

class ColorThemesJourney : public JourneyTest {
protected:
    void TearDown() override {
        unsetenv("DORVO_RESOURCES");
        JourneyTest::TearDown();
    }
    // The application's own resources with the service double named in Info.plist.
    void useTheServiceDouble() {
        folder_ = home().parent_path() / (home().filename().string() + "-resources");
        std::filesystem::remove_all(folder_);
        std::filesystem::copy(ns::Bundle::main()->resourcePath(), folder_, std::filesystem::copy_options::recursive);
        ns::Dictionary info = ns::Bundle::main()->infoDictionary();
        info["DorvoColorThemeServiceURLs"] =
            ns::Dictionary{{"staging", service_.baseURL()}, {"production", service_.baseURL()}};
        info["DorvoColorThemeApplicationKey"] = "theme-app-key";
        test_support::writeInfoPlist(folder_.string(), info);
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

}  // namespace
}  // namespace journeys
