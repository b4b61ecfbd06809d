#pragma once
// The desktop host: one Qt window per visible ui::Window (a tablet-sized 1024 × 768 window by default,
// resizable), painting the window's compositor image. The left mouse button is one finger, tablet pens are
// stylus touches that keep their pressure, touch screens give fingers. The main run loop, the display
// links and the frames are driven from Qt's event loop.
//
// Command-line options (removed from the launch arguments the application sees):
//   --window-size=WxH        the main window's size in points (default 1024x768)
//   --scale=S                the main screen's scale (default 1)
//   --external-screen[=WxH]  simulate a second screen (default 1024x768), shown as a second Qt window

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/geometry.h"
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

class DesktopHost {
public:
    // Makes the Qt application object unless one exists; sets up the screens from the options.
    DesktopHost(int& argc, char** argv);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    const DesktopHostOptions& options() const;

    // Launches the application with the delegate and runs until the last window closes or quit() is called.
    int run(std::shared_ptr<ui::ApplicationDelegate> delegate);
    void quit();

    // Shows a Qt window for every visible ui::Window, drops those of windows that went, and paints what changed.
    void syncWindows();
    // One display frame now: timers due, display links, layout and compositing.
    void frame();

    // For tests: a synthetic mouse event on the Qt window showing `window` (point in window coordinates), and
    // a pass of Qt's event processing.
    bool sendMouseForTesting(const std::shared_ptr<ui::Window>& window, MouseAction action, cg::Point p);
    bool sendTabletForTesting(const std::shared_ptr<ui::Window>& window, MouseAction action, cg::Point p,
                              double pressure);
    // A synthetic wheel event: angle delta in eighths of a degree (120 a notch), pixel delta from touchpads.
    bool sendWheelForTesting(const std::shared_ptr<ui::Window>& window, cg::Point p, cg::Point angleDelta,
                             cg::Point pixelDelta = {});
    void processEvents();
    // The size of the Qt window showing `window` (zero when none).
    cg::Size nativeWindowSizeForTesting(const std::shared_ptr<ui::Window>& window) const;
    void resizeNativeWindowForTesting(const std::shared_ptr<ui::Window>& window, cg::Size size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
