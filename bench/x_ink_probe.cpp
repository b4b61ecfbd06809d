// A small X client that measures Dorvo as a person at a real (or virtual) display meets it, from outside
// the process: it moves the pointer with XTest and polls the screen's pixels.
//
//   x_ink_probe start <program> [args...]   program start -> first pixel of its window painted; resident
//                                           memory 3 s later (the program is then ended)
//   x_ink_probe ink <x> <y> <strokes>       on the drawing screen (window at the screen's top left): drags
//                                           from about (x, y), timing each pointer motion and each button
//                                           release until the pixels about the pointer change
//   x_ink_probe fill <x> <y> <strokes>      on the drawing screen: draws that many short strokes, untimed, in
//                                           rows from (x, y), so that the timed strokes land on a full page
//   x_ink_probe rss <pid>                   resident memory of a running process
//   x_ink_probe wakeups <pid> <seconds>     wake-ups of a process's main thread over that many seconds

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How far about the pointer a change counts: a pen step either side, so that a change counts whichever
// side of the sample the brush's round end falls.
constexpr int kAround = 8;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

long statusField(const std::string& file, const std::string& name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    return -1;
}

// The pixels of a small square of the screen.
std::vector<unsigned long> grab(Display* d, int x, int y, int r) {
    std::vector<unsigned long> out;
    XImage* img = XGetImage(d, DefaultRootWindow(d), x - r, y - r, unsigned(2 * r + 1), unsigned(2 * r + 1), AllPlanes,
                            ZPixmap);
    if (!img) return out;
    for (int j = 0; j <= 2 * r; ++j)
        for (int i = 0; i <= 2 * r; ++i) out.push_back(XGetPixel(img, i, j));
    XDestroyImage(img);
    return out;
}

// Polls until the square about (x, y) differs from `before`; the time since t0, or -1 after a second.
double waitForChange(Display* d, int x, int y, const std::vector<unsigned long>& before, Clock::time_point t0) {
    while (msSince(t0) < 1000)
        if (grab(d, x, y, kAround) != before) return msSince(t0);
    return -1;
}

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

void report(const char* what, const std::vector<double>& ms, int missed) {
    if (ms.empty()) return std::printf("%s: no samples (%d never shown)\n", what, missed), void();
    std::printf("%-32s median %6.1f ms  p99 %6.1f ms  worst %6.1f ms  (%zu samples, %d never shown)\n", what,
                percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0), ms.size(), missed);
}

int start(Display* d, char** argv) {
    // Points spread over where the window appears.
    const int points[][2] = {{100, 100}, {512, 384}, {900, 700}, {300, 600}, {800, 200}};
    std::vector<std::vector<unsigned long>> before;
    for (auto& p : points) before.push_back(grab(d, p[0], p[1], 0));
    const auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    double first = -1;
    while (first < 0 && msSince(t0) < 20000) {
        for (std::size_t i = 0; i < before.size(); ++i)
            if (grab(d, points[i][0], points[i][1], 0) != before[i]) first = msSince(t0);
    }
    std::printf("start -> first painted pixel       %6.0f ms\n", first);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::printf("resident 3 s after start           %6.1f MB\n",
                double(statusField("/proc/" + std::to_string(pid) + "/status", "VmRSS")) / 1024);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 0;
}

int ink(Display* d, int x0, int y0, int strokes) {
    std::vector<double> moves, releases;
    int missed = 0;
    const int step = 8, perStroke = 20, leadIn = 3;
    for (int s = 0; s < strokes; ++s) {
        int x = x0 + (s % 3) * 40, y = y0 + (s % 12) * 35;
        XTestFakeMotionEvent(d, -1, x, y, 0);
        XTestFakeButtonEvent(d, 1, True, 0);
        XSync(d, False);
        // Untimed: the stroke begins once the pen has moved a little, and a pen held still would be a
        // long press.
        for (int i = 0; i < leadIn; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            x += step;
            XTestFakeMotionEvent(d, -1, x, y, 0);
            XSync(d, False);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        for (int i = 0; i < perStroke; ++i) {
            x += step;
            y += (i % 2) ? 3 : 0;
            auto before = grab(d, x, y, kAround);
            const auto t0 = Clock::now();
            XTestFakeMotionEvent(d, -1, x, y, 0);
            XFlush(d);
            const double ms = waitForChange(d, x, y, before, t0);
            if (ms < 0) ++missed;
            else moves.push_back(ms);
        }
        // A last motion and the release at once: the release must bring the last segment.
        x += step;
        auto before = grab(d, x, y, kAround);
        XTestFakeMotionEvent(d, -1, x, y, 0);
        const auto t0 = Clock::now();
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        const double ms = waitForChange(d, x, y, before, t0);
        if (ms < 0) ++missed;
        else releases.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    report("pointer motion -> pixel changed", moves, missed);
    report("release -> last segment shown", releases, missed);
    return 0;
}

int fill(Display* d, int x0, int y0, int strokes) {
    // Rows of short strokes over a 440 x 680 area, each a press, a few motions and a release, paced like a
    // quick hand: events queued far ahead would merge, and a pen that has not moved yet is no stroke.
    constexpr int kPerRow = 22, kRows = 34;
    auto pause = [d](int ms) {
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    for (int s = 0; s < strokes; ++s) {
        const int cell = s % (kPerRow * kRows);
        const int x = x0 + (cell % kPerRow) * 20, y = y0 + (cell / kPerRow) * 20 + (s / (kPerRow * kRows)) % 20;
        XTestFakeMotionEvent(d, -1, x, y, 0);
        XTestFakeButtonEvent(d, 1, True, 0);
        pause(2);
        for (int i = 1; i <= 4; ++i) {
            XTestFakeMotionEvent(d, -1, x + 4 * i, y + (i % 2) * 4, 0);
            pause(2);
        }
        XTestFakeButtonEvent(d, 1, False, 0);
        pause(2);
    }
    return 0;
}

long threadSwitches(const std::string& pid) {
    const std::string f = "/proc/" + pid + "/task/" + pid + "/status";
    return statusField(f, "voluntary_ctxt_switches") + statusField(f, "nonvoluntary_ctxt_switches");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    if (mode == "rss" && argc > 2) {
        std::printf("resident %6.1f MB\n", double(statusField(std::string("/proc/") + argv[2] + "/status", "VmRSS")) / 1024);
        return 0;
    }
    if (mode == "wakeups" && argc > 3) {
        const long a = threadSwitches(argv[2]);
        const double seconds = std::atof(argv[3]);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        std::printf("idle main-thread wake-ups %6.1f per second\n", double(threadSwitches(argv[2]) - a) / seconds);
        return 0;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return std::fprintf(stderr, "no display\n"), 1;
    int result = 2;
    if (mode == "start" && argc > 2) result = start(d, argv + 2);
    else if (mode == "fill" && argc > 4) result = fill(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    else if (mode == "ink" && argc > 4) result = ink(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    XCloseDisplay(d);
    return result;
}
