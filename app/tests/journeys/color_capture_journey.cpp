// Colour capture from the colour picker: the Themes tab's capture button opens the capture screen over the
// drawing, with its swatch band on the left and its Cancel and Save footer; Cancel goes back to the picker.

#include <gtest/gtest.h>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"

namespace journeys {
namespace {

using namespace screens;

// The capture screen: its black footer, Cancel (its title and a point of its face), a point of the orange
// Save button's face, and the swatch band's dark frame.
constexpr cg::Point kFooter{250, 732};
constexpr cg::Point kCancel{436, 732};
constexpr cg::Point kCancelFace{385, 745};
constexpr cg::Point kSaveFace{535, 745};
constexpr cg::Point kBandFrame{10, 350};

RegisteredScript captureFromPicker("colour-capture-from-picker", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.mouseDrag(line({620, 330}, {880, 330}, 40), "draw a stroke to capture");
    const Rgb ink = colourAt(d.screen(), {750, 330});
    openTheThemesTab(d);
    d.check(!isPaper(colourAt(d.screen(), kThemeCapture)), "the Themes tab shows its capture button");

    d.click(kThemeCapture, "capture a theme");
    d.waitForIdle();
    auto capture = d.screen();
    d.check(near(colourAt(capture, kFooter), {0, 0, 0}, 8), "the capture screen's black footer");
    const Rgb save = colourAt(capture, kSaveFace);
    d.check(save[0] > 200 && save[1] > 80 && save[1] < 160 && save[2] < 90, "its orange Save button");
    d.check(!isPaper(colourAt(capture, kCancelFace)), "and Cancel beside it");
    d.check(!isPaper(colourAt(capture, kBandFrame)), "the swatch band on the left");
    bool inkSwatch = false;
    for (double y = 40; y < 660; y += 10) inkSwatch = inkSwatch || near(colourAt(capture, {93, y}), ink, 12);
    d.check(inkSwatch, "one of its swatches has the stroke's colour");

    d.click(kCancel, "cancel");
    auto back = d.screen();
    d.check(!isPaper(colourAt(back, kThemeCapture)), "Cancel goes back to the picker's Themes tab");
    d.check(!near(colourAt(back, kFooter), {0, 0, 0}, 8), "and the footer is gone");
});

class ColorCaptureJourney : public JourneyTest {};

TEST_F(ColorCaptureJourney, TheThemesTabsCaptureButtonOpensTheCaptureScreenAndCancelComesBack) {
    EXPECT_EQ(runApp("colour-capture-from-picker", home()).exitCode, 0);
}

}  // namespace
}  // namespace journeys
