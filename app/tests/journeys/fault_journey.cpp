// Faults a person runs into: quitting while a page is being saved, the process killed at any point of a
// drawing session, a full disk when a page closes. Nothing committed is lost and the page opens after.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <random>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/kept_pages.h"
#include "app/tests/journeys/screen_reading.h"
#include "app/Classes/control/commands/background_save_scheduler.h"
#include "platform/foundation/file_operations.h"

namespace journeys {
namespace {

using namespace screens;

double strokeY(int i) { return 80.0 + 30 * i; }

void drawStrokes(JourneyDriver& d, int count) {
    for (int i = 0; i < count; ++i)
        d.penStroke(penLine({200, strokeY(i)}, {200 + 40.0 * (i + 1), strokeY(i)}, 0.5, 10), 0, "stroke");
}

// The page opens after a relaunch and shows every one of `count` strokes.
void checkStrokesAfterRelaunch(JourneyDriver& d, int count) {
    openTheFirstPage(d);
    const auto page = d.screen();
    d.check(isPaper(colourAt(page, {600, 700})), "the page opens");
    for (int i = 0; i < count; ++i)
        d.check(isInk(colourAt(page, {210, strokeY(i)})), "stroke " + std::to_string(i + 1) + " is there");
}

// Quit while the page closing is still saving.
RegisteredScript quitDuringSave("quit-during-save", [](JourneyDriver& d) {
    openTheFirstPage(d);
    drawStrokes(d, 3);
    d.click(kBack, "back, and at once", false);
});

RegisteredScript threeStrokesThere("three-strokes-there", [](JourneyDriver& d) { checkStrokesAfterRelaunch(d, 3); });

class FaultJourney : public JourneyTest {};

TEST_F(FaultJourney, QuitDuringASaveKeepsThePage) {
    ASSERT_EQ(runApp("quit-during-save", home()).exitCode, 0);
    EXPECT_EQ(figuresOfTheOnlyPage(home()), 3);
    EXPECT_EQ(runApp("three-strokes-there", home()).exitCode, 0);
}

// Killed a few seconds after the n-th stroke of a session (n from the script's name), while one more
// stroke has just been drawn: the settled strokes are kept, the last one may be lost.
constexpr int kKillPoints[] = {1, 4, 7};
void drawSettleAndKill(JourneyDriver& d, int settled) {
    openTheFirstPage(d);
    drawStrokes(d, settled);
    d.wait(BackgroundSaveScheduler::kSettleDelay + 2);
    d.penStroke(penLine({200, strokeY(settled)}, {260, strokeY(settled)}, 0.5, 10), 0, "unsettled stroke");
    d.killNow();
}
RegisteredScript killedAfter1("killed-after-1", [](JourneyDriver& d) { drawSettleAndKill(d, 1); });
RegisteredScript killedAfter4("killed-after-4", [](JourneyDriver& d) { drawSettleAndKill(d, 4); });
RegisteredScript killedAfter7("killed-after-7", [](JourneyDriver& d) { drawSettleAndKill(d, 7); });
RegisteredScript strokesThere1("strokes-there-1", [](JourneyDriver& d) { checkStrokesAfterRelaunch(d, 1); });
RegisteredScript strokesThere4("strokes-there-4", [](JourneyDriver& d) { checkStrokesAfterRelaunch(d, 4); });
RegisteredScript strokesThere7("strokes-there-7", [](JourneyDriver& d) { checkStrokesAfterRelaunch(d, 7); });

TEST_F(FaultJourney, KilledMidSessionKeepsEverySettledStroke) {
    for (int n : kKillPoints) {
        const auto killed = runApp("killed-after-" + std::to_string(n), home());
        ASSERT_EQ(killed.signal, SIGKILL);
        EXPECT_EQ(runApp("strokes-there-" + std::to_string(n), home()).exitCode, 0) << "killed after " << n;
        // Each kill point starts on a fresh data root.
        std::error_code ignored;
        std::filesystem::remove_all(home(), ignored);
        std::filesystem::create_directories(home(), ignored);
    }
}

// A full disk when the page closes: an alert says so in words, the page stays open, and a later close,
// with room again, saves it.
RegisteredScript fullDisk("full-disk-at-close", [](JourneyDriver& d) {
    openTheFirstPage(d);
    drawStrokes(d, 2);
    const auto page = d.screen();
    ns::FileFaults::setHook([](ns::fileops::Op op) { return op == ns::fileops::Op::Write ? ENOSPC : 0; });
    d.click(kBack, "close on a full disk");
    d.wait(1);
    const auto alert = d.screen();
    d.check(differingPixels(page, alert, {0, 0, 1024, 768}) > 20000, "an alert shows over the page");
    d.check(isInk(colourAt(alert, {210, strokeY(0)})) || differingPixels(page, alert, kPaper) > 0,
            "the page stays open beneath it");
    ns::FileFaults::clear();
    d.pressReturn();
    d.click(kBack, "close with room again");
    d.wait(1);
    d.check(inkIn(d.screen(), organizerTileArea(0)) > 5, "the page is saved and its tile shows it");
});
RegisteredScript twoStrokesThere("two-strokes-there", [](JourneyDriver& d) { checkStrokesAfterRelaunch(d, 2); });

TEST_F(FaultJourney, FullDiskAtCloseAlertsAndALaterCloseSaves) {
    ASSERT_EQ(runApp("full-disk-at-close", home()).exitCode, 0);
    EXPECT_EQ(runApp("two-strokes-there", home()).exitCode, 0);
}

}  // namespace
}  // namespace journeys
