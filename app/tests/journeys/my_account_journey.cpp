// My Account from the settings panel that opens by itself at the first launch: the page with its title
// bar, the maker's banner and the Close bar; signed out, the welcome text with the Sign In button under it
// and no storage figures; and Close back to the organizer.

#include <gtest/gtest.h>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"

namespace journeys {
namespace {

using namespace screens;

// The settings panel's My Account row, under the what's-new block.
constexpr cg::Point kMyAccountRow{863, 287};
// On the page: its title bar, the banner at the top right, the grey page and the Close button.
constexpr cg::Point kPageTitleBar{600, 20};
constexpr cg::Point kBanner{979, 60};
constexpr cg::Point kPageGround{500, 400};
constexpr cg::Point kCloseBar{200, 730};
constexpr cg::Point kClose{514, 731};
// Signed out: the welcome text's line beside the service's icon, the account button under it with its
// label in the middle, the space between them, and where the storage figures go once signed in.
const cg::Rect kWelcomeLine{90, 125, 380, 20};
const cg::Rect kButtonLabel{140, 186, 100, 18};
constexpr cg::Point kButtonFace{60, 190};
const cg::Rect kBetweenTextAndButton{50, 150, 270, 20};
const cg::Rect kStorageBlock{50, 230, 580, 100};

RegisteredScript myAccount("my-account", [](JourneyDriver& d) {
    toTheSettingsPanel(d);
    d.check(!isPaper(colourAt(d.screen(), kMyAccountRow)), "the settings panel offers My Account");

    d.click(kMyAccountRow, "my account");
    const auto page = d.screen();
    d.check(near(colourAt(page, kPageTitleBar), {0, 0, 0}, 8), "the page's black title bar");
    const Rgb banner = colourAt(page, kBanner);
    d.check(banner[0] > 150 && banner[1] < 80 && banner[2] < 80, "the maker's banner at the top right");
    d.check(near(colourAt(page, kPageGround), {38, 38, 38}, 8), "the page's dark grey ground");
    d.check(isPaper(colourAt(page, kCloseBar)), "the white Close bar at the bottom");
    d.check(!isPaper(colourAt(page, organizerTile(0))), "the organizer is covered");
    d.check(whiteIn(page, kWelcomeLine) > 100, "the welcome text reads in full, nothing drawn over it");
    d.check(whiteIn(page, kBetweenTextAndButton) == 0, "the account button stands clear under the text");
    d.check(near(colourAt(page, kButtonFace), {96, 107, 118}, 16), "the account button's grey face");
    d.check(whiteIn(page, kButtonLabel) > 20, "the account button carries its label");
    d.check(whiteIn(page, kStorageBlock) == 0, "no storage figures while signed out");

    d.click(kClose, "close");
    d.check(isPaper(colourAt(d.screen(), organizerTile(0))), "Close goes back to the organizer");
});

class MyAccountJourney : public JourneyTest {};

TEST_F(MyAccountJourney, OpensFromTheSettingsPanelAndClosesBackToTheOrganizer) {
    EXPECT_EQ(runApp("my-account", home()).exitCode, 0);
}

}  // namespace
}  // namespace journeys
