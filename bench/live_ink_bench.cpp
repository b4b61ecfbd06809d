// Live ink as a person feels it, through the real desktop host on Qt's offscreen platform: the drawing
// screen over an open page, mouse events sent to the host's Qt window one at a time, and the time from
// each event to the end of the first paint of that window whose pixels around the pointer changed.
//
//   live_ink_bench [latency]   a page of 5,000 strokes: move and release latencies, then 10 s idle
//   live_ink_bench memory      an empty page: resident memory idle, then after 500 strokes, then 10 s idle
//
// Idle is measured by the main thread's context switches (every sleep that ends is a wake-up) and the
// process's processor time while nothing happens.

#include <stdlib.h>

#include <cstdio>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Classes/view/sketch/sketch_drawing_parts.h"
#include "bench/drawing_screen_pan.h"
#include "bench/latency.h"
#include "bench/process_figures.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/desktop_host.h"

namespace {

using bench::LatencyClock;

constexpr int kPageStrokes = 5000;
constexpr int kTimedStrokes = 25;
constexpr int kMovesPerStroke = 20;
constexpr int kMemoryStrokes = 500;
constexpr double kStep = 8;
constexpr int kLeadIn = 3;
constexpr double kGiveUpMs = 200;

// The pixels of a window's last frame in a square about a point: a pen step either side, so that a change
// counts whichever side of the sample the brush's round end falls.
std::vector<std::uint32_t> pixelsAround(const ui::WindowPtr& window, cg::Point p) {
    const auto& c = window->compositor();
    std::vector<std::uint32_t> out;
    const double scale = c.scale();
    const int cx = int(p.x * scale), cy = int(p.y * scale), r = int(kStep * scale);
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            out.push_back(c.pixels() && x >= 0 && y >= 0 && x < c.pixelWidth() && y < c.pixelHeight()
                              ? c.pixels()[std::size_t(y) * std::size_t(c.pixelWidth()) + std::size_t(x)]
                              : 0);
    return out;
}

// Waits for the paint that shows a change about a point.
struct PaintProbe {
    ui::WindowPtr window;
    bool armed = false;
    cg::Point at;
    std::vector<std::uint32_t> before;
    LatencyClock::time_point sent;
    double latency = 0;

    void arm(cg::Point p) {
        at = p;
        before = pixelsAround(window, p);
        armed = true;
        sent = LatencyClock::now();
    }
    void painted() {
        if (armed && pixelsAround(window, at) != before) {
            latency = bench::msSince(sent);
            armed = false;
        }
    }
    // The latency, or the give-up time when nothing showed.
    double wait(host::DesktopHost& desktop, int& missed) {
        while (armed && bench::msSince(sent) < kGiveUpMs) desktop.processEvents();
        if (!armed) return latency;
        armed = false;
        ++missed;
        return kGiveUpMs;
    }
};

void printLatencies(const char* what, const std::vector<double>& ms, int missed) {
    std::vector<double> shown;
    for (double m : ms)
        if (m < kGiveUpMs) shown.push_back(m);
    if (shown.empty()) return (void)std::printf("%-34s nothing shown within %.0f ms\n", what, kGiveUpMs);
    std::printf("%-34s median %6.1f ms  p99 %6.1f ms  worst %6.1f ms  (%zu shown of %zu; %d of all samples not "
                "shown within %.0f ms)\n",
                what, bench::percentile(shown, 0.5), bench::percentile(shown, 0.99), bench::percentile(shown, 1.0),
                shown.size(), ms.size(), missed, kGiveUpMs);
}

void measureIdle(host::DesktopHost& desktop) {
    desktop.runEventsFor(2);
    const long switches = bench::threadContextSwitches();
    const double cpu = bench::processCpuMs();
    constexpr double kSeconds = 10;
    desktop.runEventsFor(kSeconds);
    std::printf("%-34s %6.1f per second, processor %.2f %%\n", "idle main-thread wake-ups",
                double(bench::threadContextSwitches() - switches - 1) / kSeconds,
                (bench::processCpuMs() - cpu) / (kSeconds * 1000) * 100);
}

int run(const std::string& mode, char* program) {
    const bool memory = mode == "memory";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    installSketchDrawingParts();
    auto drawing = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
    if (!memory) bench::fillWithStrokes(*drawing, kPageStrokes, 40, 11);
    bench::OpenPage open("dorvo-live-ink-bench", std::move(drawing));
    auto screen = std::make_unique<bench::DrawingScreen>(open.host);
    open.host.snapshot(screen->window);
    // From here on the real clock runs the loop, as in the application.
    ns::RunLoop::main().setClock(ns::SystemClock::shared());

    int argc = 1;
    char* argv[] = {program, nullptr};
    host::DesktopHost desktop(argc, argv);
    PaintProbe probe;
    probe.window = screen->window;
    desktop.setFramePaintedHandler([&probe] { probe.painted(); });
    desktop.startDriving();
    desktop.runEventsFor(3);
    const auto& window = screen->window;
    if (memory) std::printf("%-34s %6.1f MB\n", "resident, idle on an empty page", bench::residentMegabytes());
    const double emptyPage = bench::residentMegabytes();

    // A pen at a steady pressure, as a tablet gives it.
    auto pen = [&](host::MouseAction action, cg::Point p) { desktop.sendTabletForTesting(window, action, p, 0.6); };
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(150, 550), y(150, 500);
    std::vector<double> moves, releases;
    int missed = 0;
    const int strokes = memory ? kMemoryStrokes : kTimedStrokes;
    for (int s = 0; s < strokes; ++s) {
        cg::Point p{x(random), y(random)};
        const double dx = s % 2 ? kStep : -kStep * 0.6, dy = kStep * 0.5;
        pen(host::MouseAction::Press, p);
        // Untimed: the stroke begins once the pen has moved a little, and a pen held still would be a
        // long press.
        for (int i = 0; i < kLeadIn; ++i) {
            desktop.runEventsFor(0.01);
            p = {p.x + kStep, p.y};
            pen(host::MouseAction::Move, p);
        }
        desktop.runEventsFor(0.02);
        const int n = memory ? 8 : kMovesPerStroke;
        for (int i = 0; i < n; ++i) {
            p = {p.x + dx, p.y + dy};
            if (memory) {
                pen(host::MouseAction::Move, p);
                desktop.processEvents();
                continue;
            }
            probe.arm(p);
            pen(host::MouseAction::Move, p);
            moves.push_back(probe.wait(desktop, missed));
        }
        p = {p.x + dx, p.y + dy};
        if (!memory) probe.arm(p);
        pen(host::MouseAction::Release, p);
        if (!memory) releases.push_back(probe.wait(desktop, missed));
        desktop.runEventsFor(memory ? 0.03 : 0.2);
        if (s % 10 == 9) std::fprintf(stderr, "%d strokes, %d samples never shown\n", s + 1, missed);
    }
    if (memory) {
        desktop.runEventsFor(3);
        const double after = bench::residentMegabytes();
        std::printf("%-34s %6.1f MB (%.3f MB a stroke)\n", "resident, after 500 strokes", after,
                    (after - emptyPage) / kMemoryStrokes);
    } else {
        printLatencies("pointer move -> pixels shown", moves, missed);
        printLatencies("release -> last segment shown", releases, missed);
    }
    measureIdle(desktop);
    desktop.setFramePaintedHandler(nullptr);
    // The drawing screen is taken down on the manual clock it was made on.
    ns::RunLoop::main().useManualClock(ns::RunLoop::main().now());
    screen.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return run(argc > 1 ? argv[1] : "latency", argv[0]); }
