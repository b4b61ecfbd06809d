// Faults a person runs into: quitting while a page is being saved, the process killed at any point of a
// drawing session, a full disk when a page closes. Nothing committed is lost and the page opens after.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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

// Drawing with pauses of a second or two, and now and then longer ones, until a kill at a moment of the
// journey's clock that a seed picks: every stroke that ended more than ten seconds before the kill is on
// the page after the relaunch. Half the seeds end the process at once (kill -9); the other half end it at
// a file call of what the application writes next (a save, most often), as a power cut would. Time stands
// still while the application saves, so what is on disk by a moment of the journey's clock is the same on
// any machine. A few seeds run every time; DORVO_KILL_JOURNEY_SEEDS=n runs seeds 1 to n.
constexpr double kKeptAfter = 10;
constexpr int kEndedAtAFileCall = 87;

cg::Point rhythmStroke(int i) { return {200.0 + (i % 6) * 120, 120.0 + (i / 6) * 70}; }

RegisteredScript randomKill("random-kill", [](JourneyDriver& d) {
    const auto seedLines = d.keptLines("seed");
    const unsigned seed = seedLines.empty() ? 1u : static_cast<unsigned>(std::stoul(seedLines.front()));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> killAfter(12, 24), usualPause(1, 2), anyPause(0.1, 4.5), unit(0, 1);
    std::uniform_int_distribution<int> fileCall(1, 30);
    const double killAt = killAfter(random);
    const bool atAFileCall = seed % 2 == 0;
    const int call = fileCall(random);

    openTheFirstPage(d);
    d.holdTimeForBackgroundWork(true);
    const double start = d.now();
    auto elapsed = [&] { return d.now() - start; };
    for (int i = 0; elapsed() < killAt && i < 48; ++i) {
        const cg::Point at = rhythmStroke(i);
        d.penStroke(penLine(at, {at.x + 80, at.y}, 0.5, 10), 0, "stroke " + std::to_string(i + 1), false);
        d.keepLine("strokes", std::to_string(elapsed()));
        d.pause(std::min(unit(random) < 0.75 ? usualPause(random) : anyPause(random), std::max(0.0, killAt - elapsed())));
    }
    d.keepLine("killed", std::to_string(elapsed()));
    if (!atAFileCall) d.killNow();
    // From here the process ends at the chosen file call: the strokes that follow only give it more to
    // write. Should it write nothing at all, the kill comes anyway.
    ns::FileFaults::set(ns::FileFault::exiting(static_cast<std::size_t>(call), kEndedAtAFileCall));
    for (int i = 0; i < 6; ++i) {
        const cg::Point at{220.0 + 100 * i, 660};
        d.penStroke(penLine(at, {at.x + 60, at.y}, 0.5, 10), 0, "stroke after the kill's moment", false);
        d.pause(2);
    }
    d.killNow();
});

RegisteredScript randomKillChecked("random-kill-checked", [](JourneyDriver& d) {
    const auto killed = d.keptLines("killed");
    if (!d.check(killed.size() == 1, "the killed run noted its moment")) return;
    const double killedAt = std::stod(killed.front());
    openTheFirstPage(d);
    const auto page = d.screen();
    d.check(isPaper(colourAt(page, {600, 740})), "the page opens");
    const auto strokes = d.keptLines("strokes");
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const double ended = std::stod(strokes[i]);
        if (ended > killedAt - kKeptAfter) continue;
        const cg::Point at = rhythmStroke(static_cast<int>(i));
        // Towards its end: a pen stroke starts thin.
        d.check(isInk(colourAt(page, {at.x + 60, at.y})),
                "stroke " + std::to_string(i + 1) + ", ended " + std::to_string(killedAt - ended) +
                    " s before the kill, is on the page");
    }
});

std::vector<unsigned> killSeeds() {
    unsigned count = 3;
    if (const char* wanted = std::getenv("DORVO_KILL_JOURNEY_SEEDS")) count = static_cast<unsigned>(std::atoi(wanted));
    std::vector<unsigned> seeds;
    for (unsigned seed = 1; seed <= count; ++seed) seeds.push_back(seed);
    return seeds;
}

TEST_F(FaultJourney, KilledAtARandomMomentOfDrawingWithPausesKeepsEveryStrokeOlderThanTenSeconds) {
    for (unsigned seed : killSeeds()) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::error_code ignored;
        std::filesystem::remove_all(home(), ignored);
        std::filesystem::remove_all(keepsakesFolder(home()), ignored);
        std::filesystem::create_directories(home(), ignored);
        std::filesystem::create_directories(keepsakesFolder(home()), ignored);
        std::ofstream(keepsakesFolder(home()) / "seed.txt") << seed << '\n';
        const auto killed = runApp("random-kill", home());
        ASSERT_TRUE(killed.signal == SIGKILL || (killed.exited && killed.exitCode == kEndedAtAFileCall))
            << "exit " << killed.exitCode << ", signal " << killed.signal;
        EXPECT_EQ(runApp("random-kill-checked", home()).exitCode, 0);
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
