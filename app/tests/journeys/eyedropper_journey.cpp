// The eyedropper, chosen from the pen-tip menu that the pen's lower barrel button opens: dragged onto a
// red stroke and lifted there, it makes red the brush colour again after black was chosen, and the next
// stroke is red. The loupe shows above the finger while it is dragged.

#include <gtest/gtest.h>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"

namespace journeys {
namespace {

using namespace screens;

// The pen-tip menu opens round the middle of the drawing screen; its colour button is the left one, and
// the colour popover beside it lists black and white, the page's five swatches, then the eyedropper.
constexpr cg::Point kBarrelAt{900, 650};
constexpr cg::Point kPenTipColour{447, 384};
constexpr cg::Point kPopoverBlack{559, 238};
constexpr cg::Point kPopoverRed{559, 373};
constexpr cg::Point kPopoverEyedropper{559, 538};
// The brush settings' colour chip on the toolbar.
constexpr cg::Point kToolbarColour{35, 557};

constexpr double kRedY = 560, kNextY = 650;

void chooseFromPenTipColours(JourneyDriver& d, cg::Point item, const std::string& what) {
    d.penBarrelClick(kBarrelAt, 1, "the pen's lower button");
    d.click(kPenTipColour, "the pen-tip menu's colour button");
    d.click(item, what);
}

bool isRed(const Rgb& c) { return c[0] > 140 && c[1] < 90 && c[2] < 90; }

// Red pixels along a horizontal line's middle, a few points either side of it.
int redAlong(const cg::ImagePtr& shown, double y) {
    int red = 0;
    for (double x = 250; x <= 550; x += 10)
        for (double dy = -3; dy <= 3; dy += 1) red += isRed(colourAt(shown, {x, y + dy})) ? 1 : 0;
    return red;
}

RegisteredScript eyedropperTakesTheStrokesColour("eyedropper-takes-the-strokes-colour", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.penStroke(penLine({300, 250}, {700, 250}, 0.8), 0, "a pen stroke");
    waitForThePenToConnect(d);

    chooseFromPenTipColours(d, kPopoverRed, "red");
    d.penStroke(penLine({200, kRedY}, {600, kRedY}, 1.0), 0, "a red stroke");
    d.check(redAlong(d.screen(), kRedY) > 20, "the stroke is red");

    chooseFromPenTipColours(d, kPopoverBlack, "black");
    d.check(!isRed(colourAt(d.screen(), kToolbarColour)), "the toolbar's colour chip is no longer red");
    chooseFromPenTipColours(d, kPopoverEyedropper, "the eyedropper");
    // Dragged from the paper onto the red stroke, held there, lifted.
    auto path = line({400, 450}, {400, kRedY}, 30);
    for (int i = 0; i < 20; ++i) path.push_back({400, kRedY});
    d.mouseDrag(path, "the eyedropper dragged onto the red stroke");
    d.check(redAlong(d.screen(), kRedY) > 20, "the red stroke is still there");
    d.check(isRed(colourAt(d.screen(), kToolbarColour)), "the toolbar's colour chip is red again");

    d.click(kDrawTool, "the brush again");
    d.penStroke(penLine({200, kNextY}, {600, kNextY}, 1.0), 0, "the next stroke");
    d.check(redAlong(d.screen(), kNextY) > 20, "the next stroke is red, the colour the eyedropper took");
});

class EyedropperJourney : public JourneyTest {};

TEST_F(EyedropperJourney, TheEyedropperOverARedStrokeMakesTheBrushRed) {
    EXPECT_EQ(runApp("eyedropper-takes-the-strokes-colour", home()).exitCode, 0);
}

}  // namespace
}  // namespace journeys
