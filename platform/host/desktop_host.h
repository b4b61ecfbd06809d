#pragma once
// The desktop host: one Qt window per screen (a tablet-sized 1024 × 768 window by default, resizable), in
// which the screen's visible ui::Windows are composited by window level, so an alert dims the page under it.
// A new touch goes to the frontmost window that takes it at that point. The left mouse button is one
// finger, tablet pens are stylus touches that keep their pressure, touch screens give fingers. A trackpad's
// pinch and rotate, and the wheel (plain: pan, Ctrl: zoom at the pointer) where no scroll view takes it,
// become two fingers (two_finger_gesture.h). Key presses and input-method text go to the first responder
// (key_input.h). The main run loop, the display links and the frames are driven from Qt's event loop.
//
// Command-line options (removed from the launch arguments the application sees):
//   --window-size=WxH        the main window's size in points (default 1024x768)
//   --scale=S                the main screen's scale (default 1)
//   --external-screen[=WxH]  simulate a second screen (default 1024x768), shown as a second Qt window

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/uikit/application.h"
#include "platform/uikit/window.h"

namespace host {

struct DesktopHostOptions {
    cg::Size windowSize{1024, 768};
    double scale = 1;
    std::optional<cg::Size> externalScreen;
    // What is left for the application (program name dropped), e.g. "-XCTest".
    std::vector<std::string> launchArguments;
};

// Reads the host's options out of the command line.
DesktopHostOptions parseDesktopHostArguments(const std::vector<std::string>& args);

enum class MouseAction { Press, Move, Release };
enum class NativeGesture { Begin, Zoom, Rotate, End };

class DesktopHost {
public:
    // Makes the Qt application object unless one exists; sets up the screens from the options.
    DesktopHost(int& argc, char** argv);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    const DesktopHostOptions& options() const;

    // Launches the application with the delegate and runs until the last window closes, quit() is called or
    // a quit signal comes (SIGTERM, SIGINT, SIGHUP). The application then saves (within 30 s) and hears that
    // it terminates; the background queues get 2 s more to finish. Work still under way then is logged and
    // left behind: the process ends at once with the result (quick_exit). A signal that comes after the event
    // loop has ended ends the process at once.
    int run(std::shared_ptr<ui::ApplicationDelegate> delegate);
    // Ends the event loop; run() then answers `status`.
    void quit(int status = 0);
    // Drives the main run loop and the frames from Qt's event loop, as run() does after the launch, for
    // windows made without an application delegate (measurements). Qt's loop then runs in processEvents()
    // and runEventsFor().
    void startDriving();
    // Runs Qt's event loop for `seconds` of real time.
    void runEventsFor(double seconds);
    // Called each time a Qt window has painted what changed (its pixels are then what the user sees).
    void setFramePaintedHandler(std::function<void()> handler);

    // Shows a Qt window for every screen with a visible ui::Window, drops the others, and paints what changed.
    void syncWindows();
    // One display frame now: timers due, display links, layout and compositing. The host draws frames only
    // when something asks: input, work on the run loop, a running display link or a moving animation.
    void frame();
    // Whether a frame is due, and whether the host waits for a run-loop timer. Both false means idle: the
    // main thread sleeps until the next input or the next call posted to the run loop.
    bool frameScheduledForTesting() const;
    bool runLoopTimerScheduledForTesting() const;

    // For tests: synthetic Qt events on the Qt window showing `window`'s screen (points in `window`'s
    // coordinates), and a pass of Qt's event processing.
    bool sendMouseForTesting(const std::shared_ptr<ui::Window>& window, MouseAction action, cg::Point p);
    // `barrelButtons` holds the pen's barrel buttons that are down: bit 0 the lower one, bit 1 the upper one.
    bool sendTabletForTesting(const std::shared_ptr<ui::Window>& window, MouseAction action, cg::Point p,
                              double pressure, int barrelButtons = 0);
    // A synthetic wheel event: angle delta in eighths of a degree (120 a notch), pixel delta from touchpads.
    // `modifiers` and `phase` are Qt's keyboard modifiers and scroll phase.
    bool sendWheelForTesting(const std::shared_ptr<ui::Window>& window, cg::Point p, cg::Point angleDelta,
                             cg::Point pixelDelta = {}, unsigned modifiers = 0, int phase = 0);
    // A trackpad gesture: zoom by a magnification delta (scale 1 + value), rotate by degrees clockwise.
    bool sendNativeGestureForTesting(const std::shared_ptr<ui::Window>& window, NativeGesture type, cg::Point p,
                                     double value = 0);
    // A key press (Qt's key code, the text it types, Qt's modifiers) and an input method's committed text.
    bool sendKeyForTesting(const std::shared_ptr<ui::Window>& window, int key, const std::string& text,
                           unsigned modifiers = 0);
    bool sendInputMethodForTesting(const std::shared_ptr<ui::Window>& window, const std::string& commit);
    // What the Qt window showing the screen paints (null: the main screen); null when it has none.
    cg::ImagePtr screenImageForTesting(const ui::ScreenPtr& screen = nullptr);
    void processEvents();
    // Calls `call` from the host's event loop once run() has launched the application (at once when it
    // already runs): how a test drives the running application from the same thread.
    void whenRunningForTesting(std::function<void()> call);
    // The size of the Qt window showing `window`'s screen (zero when none).
    cg::Size nativeWindowSizeForTesting(const std::shared_ptr<ui::Window>& window) const;
    void resizeNativeWindowForTesting(const std::shared_ptr<ui::Window>& window, cg::Size size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
