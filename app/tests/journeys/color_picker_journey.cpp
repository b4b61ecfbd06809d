// The colour picker: opened from the toolbar's colour button it slides in beside the bar as the palette
// bar, widens into its tabs, and a swatch picked there is the colour the next stroke is drawn in; the
// picker goes away when drawing starts.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"

namespace journeys {
namespace {

using namespace screens;

// The picker as it opens beside the bar: its black button, and a point of the HSB tab's hue strip once
// widened.
constexpr cg::Point kPickerBlack{104, 248};
constexpr cg::Point kSecondSwatch = kPaletteSwatch2;
constexpr cg::Point kDisclosure = kPickerDisclosure;
constexpr cg::Point kHueStrip{241, 300};

constexpr double kStrokeY = 330;
const cg::Rect kStrokeBand{620, kStrokeY - 6, 260, 12};

bool colourful(const Rgb& c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 80; }

int pixelsNear(const cg::ImagePtr& image, const cg::Rect& area, const Rgb& colour) {
    int n = 0;
    for (double y = area.minY(); y < area.maxY(); ++y)
        for (double x = area.minX(); x < area.maxX(); ++x) n += near(colourAt(image, {x, y}), colour, 20);
    return n;
}

RegisteredScript pickAndDraw("colour-picker-pick-and-draw", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.check(isPaper(colourAt(d.screen(), kSecondSwatch)), "no picker before the colour button is tapped");

    d.click(kColorButton, "open the colour picker");
    auto shown = d.screen();
    d.check(isInk(colourAt(shown, kPickerBlack)), "the picker's black button shows beside the bar");
    const Rgb swatch = colourAt(shown, kSecondSwatch);
    d.check(colourful(swatch), "the second swatch shows a colour of the page's palette");
    d.check(isPaper(colourAt(shown, kHueStrip)), "the picker opens collapsed to its palette bar");

    d.click(kDisclosure, "widen the picker");
    d.check(colourful(colourAt(d.screen(), kHueStrip)), "the HSB tab shows beside the palette bar");

    d.click(kSecondSwatch, "pick the second swatch");
    d.mouseDrag(line({620, kStrokeY}, {880, kStrokeY}, 40), "draw a stroke");
    const auto drawn = d.screen();
    d.check(pixelsNear(drawn, kStrokeBand, swatch) > 1000, "the stroke has the picked colour");
    d.check(inkIn(drawn, kStrokeBand) == 0, "and not the default ink");
    d.check(isPaper(colourAt(drawn, kSecondSwatch)), "the picker went away when drawing started");
});

class ColorPickerJourney : public JourneyTest {};

TEST_F(ColorPickerJourney, ASwatchPickedInThePickerColoursTheNextStroke) {
    EXPECT_EQ(runApp("colour-picker-pick-and-draw", home()).exitCode, 0);
}

}  // namespace
}  // namespace journeys
