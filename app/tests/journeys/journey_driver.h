#pragma once
// Drives the running application as a person does, only through the desktop host's input: the mouse, a
// pen tablet (pressure, barrel buttons), the wheel, trackpad gestures, keys and typed text. Time runs
// on a manual clock that moves one display frame per input event, so a stroke's speed is the same on a
// loaded machine as on an idle one; after each action the driver lets the application come to rest
// (its run loop idle, no animation running, no background work) and keeps a picture of the window.
// Checks read the window's pixels; a failed check is reported and fails the run.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace host {
class DesktopHost;
}

namespace journeys {

// One sample of a pen stroke: where the tip is and how hard it presses (0...1).
struct PenSample {
    cg::Point at;
    double pressure = 0.5;
};

class JourneyDriver {
public:
    static constexpr double kFrame = 1.0 / 60;

    JourneyDriver(host::DesktopHost& host, std::filesystem::path picturesDir, std::filesystem::path keepsakesDir);

    // --- Input (window coordinates, which are the screen's) ----------------------------------------
    // Without `settle` the next input follows in the very next frame.
    void click(cg::Point p, const std::string& step = "click", bool settle = true);
    // The left button pressed at the first point, moved through the others one frame apart, released.
    // Without `settle` the next input follows in the very next frame, as a quick hand's does.
    void mouseDrag(const std::vector<cg::Point>& path, const std::string& step = "drag", bool settle = true);
    // Holds the button down at a point for a while without moving (a long press).
    void mouseHold(cg::Point p, double seconds, const std::string& step = "hold");
    void penStroke(const std::vector<PenSample>& samples, int barrelButtons = 0, const std::string& step = "pen",
                   bool settle = true);
    // Real time from the last pen stroke's release to the end of the frame after it (without `settle`)
    // or to the application's rest (with it): how long a person waits for the finished stroke.
    double lastPenUpSeconds() const { return lastPenUpSeconds_; }
    // The wall-clock time (seconds since the epoch) at which the application first ran its event loop
    // with its window shown, noted by the runner before anything else happens.
    void noteRunning();
    double runningAt() const { return runningAt_; }
    // A click of a barrel button (1 the lower, 2 the upper) while the pen hovers at a point, off the paper.
    void penBarrelClick(cg::Point p, int barrelButton, const std::string& step = "barrel click");
    // Notches of a mouse wheel (120 a notch; positive y is away from the user); `modifiers` are the
    // keyboard's (kControl, kShift).
    void wheel(cg::Point p, cg::Point angleDelta, unsigned modifiers = 0, const std::string& step = "wheel");
    // A trackpad's scroll by pixels, begun and ended as a trackpad does.
    void trackpadScroll(cg::Point p, cg::Point pixels, int events, const std::string& step = "trackpad scroll");
    // A trackpad's pinch: magnification steps (each a factor of 1 + value) between its begin and end.
    void trackpadPinch(cg::Point p, double perStep, int steps, const std::string& step = "pinch");
    bool key(int qtKey, const std::string& text = "", unsigned modifiers = 0, const std::string& step = "key");
    // Text as an input method commits it, then the return key.
    void type(const std::string& text, const std::string& step = "type");
    void pressReturn() { key(kKeyReturn, "\r", 0, "return"); }
    void pressBackspace(int times = 1);

    static constexpr unsigned kShift = 0x02000000;
    static constexpr unsigned kControl = 0x04000000;
    static constexpr int kKeyReturn = 0x01000004;
    static constexpr int kKeyBackspace = 0x01000003;
    static constexpr int kKeyZ = 0x5a;

    // --- Time ----------------------------------------------------------------------------------------
    // Lets the application come to rest: passes of its run loop, background work awaited, frames while
    // an animation runs or a timer is about to fire; at most `maxSeconds` of the application's time.
    void waitForIdle(double maxSeconds = 8);
    // Lets `seconds` of the application's time pass, frame by frame.
    void wait(double seconds);
    // Lets exactly `seconds` of the application's time pass, a tenth of a second at a time, without
    // waiting for the application to come to rest.
    void pause(double seconds);
    // The application's clock, in seconds.
    double now() const;
    // With `hold`, time stands still while the application's background work runs: before each step of
    // time the work under way is let end, so that what it does by a moment of the application's time is
    // the same on a loaded machine as on an idle one.
    void holdTimeForBackgroundWork(bool hold) { holdTime_ = hold; }

    // --- What a person sees ------------------------------------------------------------------------
    cg::ImagePtr screen();
    cg::Size screenSize();
    // Keeps the window's picture as the next step's.
    void picture(const std::string& step);
    // A picture kept under a name for a later run of the application on the same data root (the same
    // screen after a relaunch); null when none was kept.
    void keepPicture(const std::string& name);
    cg::ImagePtr keptPicture(const std::string& name) const;
    // A line added to a text kept under a name the same way (on disk at once, so that a kill keeps it),
    // and the lines kept so far.
    void keepLine(const std::string& name, const std::string& line);
    std::vector<std::string> keptLines(const std::string& name) const;

    // --- Checks --------------------------------------------------------------------------------------
    bool check(bool ok, const std::string& what);
    bool failed() const { return failures_ > 0; }

    // Closes the application as the desktop does at log-out: it saves, then the host returns.
    void quit();
    // Asks the application to quit as a terminal's Ctrl+C or the session's end does: `signal` (SIGINT,
    // SIGTERM) to the process, which its event loop hears once the script has returned. (After a failed
    // check it quits as quit() does, so that the run still ends with 1.)
    void quitBySignal(int signal);
    bool quitRequested() const { return quitRequested_; }
    // Ends the process at once, as kill -9 does: nothing more is saved.
    [[noreturn]] void killNow();

private:
    void frame();
    void finishBackgroundWork();
    void sendFrame();
    void settleAfter(const std::string& step, bool settle);

    host::DesktopHost& host_;
    std::shared_ptr<ns::ManualClock> clock_;
    std::filesystem::path picturesDir_;
    std::filesystem::path keepsakesDir_;
    int pictureNumber_ = 0;
    int failures_ = 0;
    std::string lastStep_;
    double lastPenUpSeconds_ = 0;
    double runningAt_ = 0;
    bool quitRequested_ = false;
    bool holdTime_ = false;
};

}  // namespace journeys
