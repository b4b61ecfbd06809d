// The wheel and the trackpad move and zoom the page and never draw: panned at the window's edges and
// beside the toolbar, zoomed with Ctrl, scrolled and pinched on a trackpad, the page keeps only the
// stroke the pen drew.

#include <gtest/gtest.h>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/kept_pages.h"
#include "app/tests/journeys/screen_reading.h"

namespace journeys {
namespace {

using namespace screens;

RegisteredScript wheelAndTrackpad("wheel-and-trackpad", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.penStroke(penLine({300, 400}, {650, 400}, 0.5), 0, "the one stroke");
    // Wheel pans at the edges and beside the toolbar.
    const cg::Point places[] = {{1012, 400}, {500, 760}, {84, 400}, {500, 52}, {84, 740}};
    for (const auto& p : places) {
        d.wheel(p, {0, -240}, 0, "wheel down");
        d.wheel(p, {0, 240}, 0, "wheel up");
        d.wheel(p, {0, -120}, JourneyDriver::kShift, "wheel sideways");
    }
    // Ctrl zooms about the pointer, in and out again.
    d.wheel({1000, 700}, {0, 360}, JourneyDriver::kControl, "zoom in");
    d.wheel({1000, 700}, {0, -360}, JourneyDriver::kControl, "zoom out");
    d.wheel({90, 120}, {0, 240}, JourneyDriver::kControl, "zoom in beside the toolbar");
    d.wheel({90, 120}, {0, -240}, JourneyDriver::kControl, "zoom out beside the toolbar");
    // A trackpad's scroll and pinch.
    d.trackpadScroll({90, 300}, {0, 20}, 10, "trackpad scroll beside the toolbar");
    d.trackpadScroll({1010, 740}, {-15, 0}, 10, "trackpad scroll in the corner");
    d.trackpadPinch({1000, 60}, 0.05, 8, "pinch open at the edge");
    d.trackpadPinch({1000, 60}, -0.05, 8, "pinch closed at the edge");
    d.click(kBack, "back to the organizer");
});

class WheelJourney : public JourneyTest {};

TEST_F(WheelJourney, PanAndZoomDrawNothing) {
    ASSERT_EQ(runApp("wheel-and-trackpad", home()).exitCode, 0);
    EXPECT_EQ(figuresOfTheOnlyPage(home()), 1);
}

}  // namespace
}  // namespace journeys
