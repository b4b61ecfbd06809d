// The first launch: past the upsell into the organizer, a new page, strokes of pen and mouse, the
// eraser, the paint bucket, undo and redo, and back to the organizer, whose tile shows the drawing.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"

namespace journeys {
namespace {

using namespace screens;

const cg::Rect kSquare{640, 480, 200, 160};

RegisteredScript firstLaunch("first-launch", [](JourneyDriver& d) {
    openTheFirstPage(d);
    const auto blank = d.screen();
    d.check(inkIn(blank, kPaper) == 0, "the new page is blank");

    // Three pen strokes and a mouse stroke: ink where each was drawn.
    for (int i = 0; i < 3; ++i) {
        const double y = 150 + 80 * i;
        d.penStroke(penLine({200, y}, {650, y}, 0.2 + 0.35 * i), 0, "pen stroke");
        d.check(isInk(colourAt(d.screen(), {425, y})), "a pen stroke's ink where it was drawn");
    }
    d.mouseDrag(line({200, 420}, {650, 420}), "mouse stroke");
    d.check(isInk(colourAt(d.screen(), {425, 420})), "the mouse stroke's ink");

    // A quick stroke right after another: both are kept.
    d.penStroke(penLine({200, 500}, {500, 500}, 0.5, 12), 0, "quick stroke", false);
    d.penStroke(penLine({200, 560}, {500, 560}, 0.5, 12), 0, "quicker stroke");
    const auto quick = d.screen();
    d.check(isInk(colourAt(quick, {350, 500})), "the first of two quick strokes is kept");
    d.check(isInk(colourAt(quick, {350, 560})), "the second of two quick strokes is kept");

    // A closed shape, filled by the paint bucket; the paper around it stays white.
    d.mouseDrag(outline(kSquare), "closed shape");
    chooseFromDrawMenu(d, kMenuPaintBucket);
    d.click({kSquare.midX(), kSquare.midY()}, "fill inside the shape");
    const auto filled = d.screen();
    const Rgb fill = colourAt(filled, {kSquare.midX(), kSquare.midY()});
    d.check(!isPaper(fill) && !isInk(fill), "the shape's inside takes the bucket's colour");
    d.check(near(colourAt(filled, {kSquare.minX() + 20, kSquare.minY() + 20}), fill),
            "the whole inside is filled");
    d.check(isPaper(colourAt(filled, {kSquare.maxX() + 40, kSquare.midY()})), "the paper outside stays white");
    // The bucket again, over the fill: the area under the point is now the earlier fill's.
    d.click({kSquare.minX() + 30, kSquare.maxY() - 30}, "fill over the fill");
    const auto refilled = d.screen();
    d.check(near(colourAt(refilled, {kSquare.midX(), kSquare.midY()}), fill) &&
                near(colourAt(refilled, {kSquare.maxX() - 20, kSquare.minY() + 20}), fill),
            "the refill covers the whole inside");
    d.check(isPaper(colourAt(refilled, {kSquare.maxX() + 40, kSquare.midY()})), "the paper outside still stays white");
    // Where nothing can be filled (empty paper) a splat of the bucket's colour flashes and fades; the
    // paper stays white.
    d.click({900, 300}, "bucket on the empty paper");
    const cg::Rect aroundTheTap{870, 270, 60, 60};
    const auto splat = d.screen();
    const Rgb splatColour = colourAt(splat, {900, 300});
    d.check(markedIn(splat, aroundTheTap) > 100 && splatColour[0] > splatColour[1] + 40,
            "a splat of the bucket's colour flashes");
    d.wait(2);
    d.check(markedIn(d.screen(), aroundTheTap) == 0, "the splat fades and the paper stays white");

    // The eraser through the mouse stroke: gone where it passed, kept elsewhere.
    d.click(kEraser, "eraser");
    d.mouseDrag(line({300, 380}, {300, 460}, 12), "erase through the mouse stroke");
    const auto erased = d.screen();
    d.check(!isInk(colourAt(erased, {300, 420})), "the eraser takes the ink where it passed");
    d.check(isInk(colourAt(erased, {550, 420})), "the rest of the stroke stays");

    // Ten undos take the page back to blank paper; ten redos bring every change back.
    const auto before = d.screen();
    for (int i = 0; i < 10; ++i) d.click(kUndo, "undo");
    const auto undone = d.screen();
    d.check(inkIn(undone, kPaper) == 0, "ten undos leave the page without ink");
    d.check(isPaper(colourAt(undone, {kSquare.midX(), kSquare.midY()})), "ten undos take the fill away");
    for (int i = 0; i < 10; ++i) d.click(kRedo, "redo");
    const auto redone = d.screen();
    d.check(differingPixels(before, redone, kPaper) < 200, "ten redos bring back the drawing as it was");

    // Back: the organizer's tile shows the drawing.
    d.click(kBack, "back to the organizer");
    d.wait(1);
    d.check(inkIn(d.screen(), organizerTileArea(0)) > 20, "the tile shows the drawing");
});

// Pen pressure makes a line wider: three strokes of rising pressure are of rising width.
RegisteredScript risingPressure("rising-pressure", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.penStroke(penLine({200, 600}, {650, 600}, 0.5), 0, "the pen's first stroke");
    waitForThePenToConnect(d);
    int widths[3];
    for (int i = 0; i < 3; ++i) {
        const double y = 150 + 80 * i;
        d.penStroke(penLine({200, y}, {650, y}, 0.35 + 0.3 * i), 0, "pen stroke");
        widths[i] = inkRunAcross(d.screen(), 425, y - 30, y + 30);
    }
    d.check(widths[0] > 0, "the lightest stroke leaves ink");
    d.check(widths[1] > widths[0] && widths[2] > widths[1], "harder pressure draws a wider line");
});

// The upsell page shows at launch until the user has dismissed it once: neither a quit nor a kill right
// after "No Thanks" brings it back.
void dismissTheUpsell(JourneyDriver& d) {
    d.check(upsellShows(d), "the upsell page shows on the first launch");
    d.click(kNoThanks, "no thanks");
    d.check(!upsellShows(d), "no thanks takes the upsell page away");
}
RegisteredScript upsellDismissed("upsell-dismissed", [](JourneyDriver& d) { dismissTheUpsell(d); });
RegisteredScript upsellDismissedThenKilled("upsell-dismissed-then-killed", [](JourneyDriver& d) {
    dismissTheUpsell(d);
    d.killNow();
});
RegisteredScript noUpsell("no-upsell", [](JourneyDriver& d) {
    d.check(!upsellShows(d), "the upsell page, dismissed before, does not show again");
    openTheFirstPage(d);
    d.check(isPaper(colourAt(d.screen(), {600, 400})), "the first page opens");
});

class FirstLaunchJourney : public JourneyTest {};

TEST_F(FirstLaunchJourney, TheUpsellShowsUntilDismissedOnceAcrossAQuitAndAKill) {
    for (const char* first : {"upsell-dismissed", "upsell-dismissed-then-killed"}) {
        SCOPED_TRACE(first);
        std::error_code ignored;
        std::filesystem::remove_all(home(), ignored);
        std::filesystem::create_directories(home(), ignored);
        const auto run = runApp(first, home());
        EXPECT_TRUE(run.exitCode == 0 || run.signal == SIGKILL) << "exit " << run.exitCode;
        EXPECT_EQ(runApp("no-upsell", home()).exitCode, 0);
    }
}

TEST_F(FirstLaunchJourney, DrawEraseFillUndoRedoAndBackToTheTile) {
    auto run = runApp("first-launch", home());
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(FirstLaunchJourney, PenPressureWidensTheLine) {
    auto run = runApp("rising-pressure", home());
    EXPECT_EQ(run.exitCode, 0);
}

}  // namespace
}  // namespace journeys
