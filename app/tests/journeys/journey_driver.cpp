/*
 * Drives the application in-process as a person would: it sends mouse, pen, wheel, gesture and key
 * events to the host window, lets the application react, and records what the screen shows. Time
 * in the run loop comes from a manual clock that frame() moves on by one fixed step, so animations
 * and timers depend on frames run and not on the machine's speed. An input method typically
 * presses, moves and releases with a frame between, then settles through waitForIdle() and takes a
 * numbered picture. Failed checks are counted and the script carries on; quit() turns the count
 * into the exit code. Pictures belong to one run's record, while keepsakes can be read back by
 * name.
 */
#include "app/tests/journeys/journey_driver.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include <unistd.h>

#include "framework/Classes/model/kpx_model_task.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/desktop_host.h"
#include "platform/quartz/display_link.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace journeys {

namespace {

// The window the host shows the main screen in: the one filling it, beneath any alert.
std::shared_ptr<ui::Window> mainWindow() {
    // A window counts as the main one when its size equals the screen's bounds. If none matches,
    // the first visible window is taken, and with no visible window the result is null, which the
    // callers check before sending input.
    auto screen = ui::Screen::mainScreen();
    for (auto& w : ui::Window::visibleWindowsOnScreen(screen))
        if (w->frame().size == screen->bounds().size) return w;
    auto all = ui::Window::visibleWindowsOnScreen(screen);
    return all.empty() ? nullptr : all.front();
}

// Background work the application has started and not yet seen finish: its task queue and the
// operations under it. Read only, so that the driver never waits for time to pass while it runs.
bool backgroundWorkUnderWay() {
    // The queue's count alone is not enough: an operation may still be running when the queue
    // reports nothing unfinished, so either count keeps this true.
    return KPXModelTaskQueue::mainQueue()->unfinishedCount() > 0 || KPXModelTask::operations()->operationCount() > 0;
}

void writePng(const cg::ImagePtr& image, const std::filesystem::path& path) {
    if (!image) return;
    if (auto png = image->pngData()) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
}

// How long (real time) the application may stay busy before the journey calls it locked up.
constexpr double kLockUpSeconds = 120;

}  // namespace

// From here on the main run loop reads the manual clock, which starts at the present real time and
// then moves only when the loop is advanced. The directories are created with an error code, so a
// failure does not throw.
JourneyDriver::JourneyDriver(host::DesktopHost& host, std::filesystem::path picturesDir,
                             std::filesystem::path keepsakesDir)
    : host_(host),
      clock_(ns::RunLoop::main().useManualClock(ns::SystemClock::shared()->now())),
      picturesDir_(std::move(picturesDir)),
      keepsakesDir_(std::move(keepsakesDir)) {
    std::error_code ignored;
    std::filesystem::create_directories(picturesDir_, ignored);
    std::filesystem::create_directories(keepsakesDir_, ignored);
}

// Uses the system clock, not the steady or the manual one, so the value is seconds since the epoch
// and can be compared with times taken in another process.
void JourneyDriver::noteRunning() {
    runningAt_ = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Order matters: with holdTime_ set, running operations end before the clock moves, so their
// results arrive at the old time. Then timers fire, the host draws, and last the events that
// drawing or timers raised are handled.
void JourneyDriver::frame() {
    if (holdTime_) finishBackgroundWork();
    ns::RunLoop::main().advance(kFrame);
    host_.frame();
    host_.processEvents();
}

void JourneyDriver::finishBackgroundWork() {
    auto& loop = ns::RunLoop::main();
    const auto lockUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLockUpSeconds);
    // An operation is counted until its completion is posted, so an empty queue after a pass leaves
    // nothing of it behind.
    while (true) {
        // Completions are posted to this loop, so it has to run here for them to be delivered. The
        // clock is not advanced, and timers of a later time stay pending.
        loop.runUntilIdle();
        if (KPXModelTask::operations()->operationCount() == 0) return;
        if (std::chrono::steady_clock::now() > lockUp) {
            check(false, "the application finished its background work");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One frame after an input event, so that events are as far apart as a real device sends them.
void JourneyDriver::sendFrame() { frame(); }

// Settling waits for rest and takes a picture. Without it only one frame passes and the step's
// name is noted for failure messages, so the next input arrives while the application is still
// busy with this one.
void JourneyDriver::settleAfter(const std::string& step, bool settle) {
    if (settle) {
        waitForIdle();
        picture(step);
    } else {
        sendFrame();
        lastStep_ = step;
    }
}

// The press is held for two frames, so the application sees it as a state of its own before the
// release.
void JourneyDriver::click(cg::Point p, const std::string& step, bool settle) {
    auto w = mainWindow();
    check(w != nullptr, "a window to click in");
    if (!w) return;
    host_.sendMouseForTesting(w, host::MouseAction::Press, p);
    sendFrame();
    sendFrame();
    host_.sendMouseForTesting(w, host::MouseAction::Release, p);
    settleAfter(step, settle);
}

// The path's first point is the press and its last point is sent twice, as a move and as the
// release. A path of three points gives one press, two moves and one release, with a frame after
// each of the first three.
void JourneyDriver::mouseDrag(const std::vector<cg::Point>& path, const std::string& step, bool settle) {
    auto w = mainWindow();
    if (!check(w != nullptr && !path.empty(), "a window to drag in")) return;
    host_.sendMouseForTesting(w, host::MouseAction::Press, path.front());
    sendFrame();
    for (std::size_t i = 1; i < path.size(); ++i) {
        host_.sendMouseForTesting(w, host::MouseAction::Move, path[i]);
        sendFrame();
    }
    host_.sendMouseForTesting(w, host::MouseAction::Release, path.back());
    settleAfter(step, settle);
}

void JourneyDriver::mouseHold(cg::Point p, double seconds, const std::string& step) {
    auto w = mainWindow();
    if (!check(w != nullptr, "a window to press in")) return;
    host_.sendMouseForTesting(w, host::MouseAction::Press, p);
    // Holding is counted in frames of manual time, so a long-press timer fires after the same
    // number of frames on any machine. The picture is taken before the release to show the held
    // state, and adds a frame to the hold.
    for (double t = 0; t < seconds; t += kFrame) sendFrame();
    picture(step + " (held)");
    host_.sendMouseForTesting(w, host::MouseAction::Release, p);
    waitForIdle();
    picture(step);
}

void JourneyDriver::penStroke(const std::vector<PenSample>& samples, int barrelButtons, const std::string& step,
                              bool settle) {
    auto w = mainWindow();
    if (!check(w != nullptr && !samples.empty(), "a window to draw in")) return;
    host_.sendTabletForTesting(w, host::MouseAction::Press, samples.front().at, samples.front().pressure,
                               barrelButtons);
    sendFrame();
    for (std::size_t i = 1; i < samples.size(); ++i) {
        host_.sendTabletForTesting(w, host::MouseAction::Move, samples[i].at, samples[i].pressure, barrelButtons);
        sendFrame();
    }
    // The pen lifts where the last sample was, with pressure 0.
    host_.sendTabletForTesting(w, host::MouseAction::Release, samples.back().at, 0, barrelButtons);
    const auto released = std::chrono::steady_clock::now();
    settleAfter(step, settle);
    // Real time from the release until the application settled, including the picture when settle
    // is set; without settle it covers a single frame.
    lastPenUpSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count();
}

void JourneyDriver::penBarrelClick(cg::Point p, int barrelButton, const std::string& step) {
    auto w = mainWindow();
    if (!check(w != nullptr, "a window to hover over")) return;
    // Hovering moves: the tip stays up, only the button changes.
    host_.sendTabletForTesting(w, host::MouseAction::Move, p, 0, barrelButton);
    sendFrame();
    host_.sendTabletForTesting(w, host::MouseAction::Move, p, 0, 0);
    settleAfter(step, true);
}

void JourneyDriver::wheel(cg::Point p, cg::Point angleDelta, unsigned modifiers, const std::string& step) {
    auto w = mainWindow();
    if (!check(w != nullptr, "a window to scroll in")) return;
    host_.sendWheelForTesting(w, p, angleDelta, {}, modifiers);
    sendFrame();
    waitForIdle();
    picture(step);
}

void JourneyDriver::trackpadScroll(cg::Point p, cg::Point pixels, int events, const std::string& step) {
    auto w = mainWindow();
    if (!check(w != nullptr, "a window to scroll in")) return;
    constexpr int kBegin = 1, kUpdate = 2, kEnd = 3;  // the host's scroll phases
    host_.sendWheelForTesting(w, p, {}, {}, 0, kBegin);
    sendFrame();
    // The same amount goes into both delta arguments of each update, so five events of 10 points
    // scroll by 50 in all. The begin and end phases carry no movement.
    for (int i = 0; i < events; ++i) {
        host_.sendWheelForTesting(w, p, pixels, pixels, 0, kUpdate);
        sendFrame();
    }
    host_.sendWheelForTesting(w, p, {}, {}, 0, kEnd);
    waitForIdle();
    picture(step);
}

void JourneyDriver::trackpadPinch(cg::Point p, double perStep, int steps, const std::string& step) {
    auto w = mainWindow();
    if (!check(w != nullptr, "a window to pinch in")) return;
    host_.sendNativeGestureForTesting(w, host::NativeGesture::Begin, p);
    sendFrame();
    for (int i = 0; i < steps; ++i) {
        host_.sendNativeGestureForTesting(w, host::NativeGesture::Zoom, p, perStep);
        sendFrame();
    }
    host_.sendNativeGestureForTesting(w, host::NativeGesture::End, p);
    waitForIdle();
    picture(step);
}

bool JourneyDriver::key(int qtKey, const std::string& text, unsigned modifiers, const std::string& step) {
    auto w = mainWindow();
    if (!check(w != nullptr, "a window to type in")) return false;
    // The answer is the host's own, taken before the frames that follow, and tells the caller
    // whether the key was taken.
    const bool taken = host_.sendKeyForTesting(w, qtKey, text, modifiers);
    sendFrame();
    waitForIdle();
    picture(step);
    return taken;
}

void JourneyDriver::type(const std::string& text, const std::string& step) {
    auto w = mainWindow();
    if (!check(w != nullptr, "a window to type in")) return;
    // The whole text goes in as one input method event, not as a key press per character.
    host_.sendInputMethodForTesting(w, text);
    sendFrame();
    waitForIdle();
    picture(step);
}

void JourneyDriver::pressBackspace(int times) {
    auto w = mainWindow();
    if (!check(w != nullptr, "a window to type in")) return;
    // Keys are sent directly and not through key(), so the run settles once and leaves one picture
    // however many times it is pressed.
    for (int i = 0; i < times; ++i) {
        host_.sendKeyForTesting(w, kKeyBackspace, "\b");
        sendFrame();
    }
    waitForIdle();
    picture("backspace");
}

void JourneyDriver::waitForIdle(double maxSeconds) {
    auto& loop = ns::RunLoop::main();
    // Two limits apply: maxSeconds is measured on the manual clock and ends the wait quietly,
    // while the lock-up limit is real time and fails a check.
    const double until = clock_->now() + maxSeconds;
    const auto lockUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(kLockUpSeconds);
    // Time holds still while background work runs: it ends when it ends, on any machine.
    while (true) {
        host_.processEvents();
        loop.runUntilIdle();
        // While an operation runs the loop only yields, without a frame, so the manual clock
        // stands still. A task that is merely queued does not stop time: frames go on until it is
        // finished or maxSeconds is used up.
        if (backgroundWorkUnderWay() && KPXModelTask::operations()->operationCount() > 0) {
            if (std::chrono::steady_clock::now() > lockUp) {
                check(false, "the application finished its background work");
                return;
            }
            std::this_thread::yield();
            continue;
        }
        const auto next = loop.nextFireDate();
        // A timer due within half a second, or overdue, is waited for; one due in 3 seconds does
        // not keep the application from counting as at rest.
        const bool timerSoon = next && *next <= clock_->now() + 0.5;
        if (!backgroundWorkUnderWay() && !ca::DisplayLink::anyRunning() && !timerSoon) break;
        if (clock_->now() >= until) break;
        if (std::chrono::steady_clock::now() > lockUp) {
            check(false, "the application came to rest");
            return;
        }
        frame();
    }
    // One more frame draws what the last pass changed.
    frame();
}

void JourneyDriver::wait(double seconds) {
    // The asked time passes first and the wait for rest comes on top, so more than the given
    // seconds may go by.
    for (double t = 0; t < seconds; t += kFrame) frame();
    waitForIdle();
}

void JourneyDriver::pause(double seconds) {
    // Moves in steps of 0.1 seconds with one drawn frame each, which makes long waits cheaper than
    // wait(), and does not settle afterwards. The last step is cut short: 0.25 seconds go as 0.1,
    // 0.1 and 0.05.
    constexpr double kStep = 0.1;
    auto& loop = ns::RunLoop::main();
    const double until = clock_->now() + seconds;
    while (clock_->now() < until) {
        if (holdTime_) finishBackgroundWork();
        loop.advance(std::min(kStep, until - clock_->now()));
        host_.frame();
        host_.processEvents();
    }
}

double JourneyDriver::now() const { return clock_->now(); }

cg::ImagePtr JourneyDriver::screen() {
    // A frame is drawn first so that the image holds the latest changes. Reading the screen
    // therefore moves the manual clock on by one frame.
    frame();
    return host_.screenImageForTesting();
}

cg::Size JourneyDriver::screenSize() { return ui::Screen::mainScreen()->bounds().size; }

void JourneyDriver::picture(const std::string& step) {
    // Noted before the image is taken, so a check that fails meanwhile names this step.
    lastStep_ = step;
    auto image = screen();
    if (!image) return;
    char name[32];
    // The number rises only when there is an image. A first step called "no thanks" is saved as
    // 001-no-thanks.png; the cast is needed because isalnum is undefined for negative characters.
    std::snprintf(name, sizeof name, "%03d-", ++pictureNumber_);
    std::string file = name;
    for (char c : step) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    writePng(image, picturesDir_ / (file + ".png"));
}

void JourneyDriver::keepPicture(const std::string& name) { writePng(screen(), keepsakesDir_ / (name + ".png")); }

void JourneyDriver::keepLine(const std::string& name, const std::string& line) {
    // Opened for appending, so lines add up under one name, also from one launch to the next if
    // the directory is the same. The line is flushed before returning and so outlives a kill.
    std::ofstream out(keepsakesDir_ / (name + ".txt"), std::ios::app);
    out << line << '\n';
    out.flush();
}

std::vector<std::string> JourneyDriver::keptLines(const std::string& name) const {
    std::vector<std::string> lines;
    // A file that does not exist yet gives an empty list, not an error.
    std::ifstream in(keepsakesDir_ / (name + ".txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

cg::ImagePtr JourneyDriver::keptPicture(const std::string& name) const {
    return cg::Image::fromFile((keepsakesDir_ / (name + ".png")).string());
}

bool JourneyDriver::check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures_;
        // Printed before the picture below, because picture() replaces the last step's name and
        // raises the number. The condition is returned so that callers can leave early.
        std::cerr << "Journey check failed after step " << pictureNumber_ << " (" << lastStep_ << "): " << what
                  << std::endl;
        picture("failed " + what.substr(0, 40));
    }
    return ok;
}

void JourneyDriver::quit() {
    // Taken while the manual clock still drives the loop, since a picture runs a frame.
    picture("quit");
    // The saves at quit run on real time, as they do when a person quits.
    ns::RunLoop::main().setClock(ns::SystemClock::shared());
    // A failed check ends the run with 1 even when the process ends without returning from its host.
    quitRequested_ = true;
    host_.quit(failed() ? 1 : 0);
}

void JourneyDriver::quitBySignal(int signal) {
    // A process ended by a signal has no exit code to carry a failed check, so a run that has
    // already failed quits the ordinary way with 1.
    if (failed()) {
        quit();
        return;
    }
    picture("quit by signal");
    ns::RunLoop::main().setClock(ns::SystemClock::shared());
    quitRequested_ = true;
    ::kill(::getpid(), signal);
}

void JourneyDriver::killNow() {
    picture("killed");
    // SIGKILL cannot be caught, so no destructor, exit handler or save at quit runs, and what
    // reached the disk before is all the next launch finds.
    std::raise(SIGKILL);
    std::abort();
}

}  // namespace journeys
