// What a person feels of the assembled application, measured in a release build: start to a running
// window, pen-up to the finished stroke on screen, and resident memory on an empty page and after 500
// strokes. It drives the application as the journeys do (a fresh process of this executable plays the
// script), and reports the figures, never judges them: a loaded machine makes them slower, not wrong.
//   build/release/bench/release_measures

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"
#include "bench/latency.h"
#include "bench/process_figures.h"
#include "testing/fresh_home_listener.h"

namespace journeys {
namespace {

using namespace screens;

constexpr int kStrokes = 500;

double wallClockSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::filesystem::path figuresFile(const std::filesystem::path& home) { return home / "release-figures.txt"; }

RegisteredScript measures("release-measures", [](JourneyDriver& d) {
    std::ofstream figures(figuresFile(std::getenv("DORVO_HOME")));
    figures.precision(15);
    figures << "running-at " << d.runningAt() << "\n";
    figures << "rss-at-start " << bench::residentMegabytes() << "\n";

    openTheFirstPage(d);
    d.penStroke(penLine({200, 100}, {400, 100}, 0.5, 8), 0, "the pen's first stroke");
    waitForThePenToConnect(d);
    d.click(kUndo, "undo the pen's first stroke");
    d.check(inkIn(d.screen(), kPaper) == 0, "the page is empty again");
    figures << "rss-empty-page " << bench::residentMegabytes() << "\n";

    // Rows of short strokes across the paper, each followed by only the next frame, as a quick hand draws.
    std::vector<double> penUps;
    for (int i = 0; i < kStrokes; ++i) {
        const double x = 180 + (i % 20) * 40, y = 80 + (i / 20) * 26;
        d.penStroke(penLine({x, y}, {x + 30, y + 14}, 0.3 + 0.02 * (i % 20), 8), 0, "stroke", false);
        penUps.push_back(d.lastPenUpSeconds());
    }
    d.waitForIdle();
    d.picture("500 strokes");
    d.check(inkIn(d.screen(), {180, 80, 800, 25 * 26}) > 20000, "the strokes show");
    const double rss = bench::residentMegabytes();
    figures << "rss-after-strokes " << rss << "\n";
    figures << "pen-up-median-ms " << 1000 * bench::percentile(penUps, 0.5) << "\n";
    figures << "pen-up-p99-ms " << 1000 * bench::percentile(penUps, 0.99) << "\n";
    figures << "pen-up-worst-ms " << 1000 * bench::percentile(penUps, 1.0) << "\n";
});

std::map<std::string, double> readFigures(const std::filesystem::path& file) {
    std::map<std::string, double> read;
    std::ifstream in(file);
    std::string name;
    double value = 0;
    while (in >> name >> value) read[name] = value;
    return read;
}

class ReleaseMeasures : public JourneyTest {};

TEST_F(ReleaseMeasures, StartPenUpAndMemoryAreReported) {
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
    std::cout << "Figures of a sanitized or debug build say nothing of the shipped program." << std::endl;
#endif
    const double started = wallClockSeconds();
    ASSERT_EQ(runApp("release-measures", home()).exitCode, 0);
    auto f = readFigures(figuresFile(home()));
    ASSERT_TRUE(f.count("pen-up-worst-ms")) << "the run wrote all its figures";

    std::ostringstream report;
    report.precision(3);
    report << "start to a running window " << 1000 * (f["running-at"] - started) << " ms; resident memory "
           << f["rss-at-start"] << " MB at start, " << f["rss-empty-page"] << " MB on an empty page, "
           << f["rss-after-strokes"] << " MB after " << kStrokes << " strokes ("
           << (f["rss-after-strokes"] - f["rss-empty-page"]) / kStrokes << " MB a stroke); pen-up to stroke on screen "
           << "median " << f["pen-up-median-ms"] << " ms, 99th percentile " << f["pen-up-p99-ms"] << " ms, worst "
           << f["pen-up-worst-ms"] << " ms";
    std::cout << report.str() << std::endl;
    RecordProperty("figures", report.str());
}

}  // namespace
}  // namespace journeys

int main(int argc, char** argv) {
    if (int scripted = journeys::runScriptedAppIfAsked(argc, argv); scripted >= 0) return scripted;
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeListener);
    return RUN_ALL_TESTS();
}
