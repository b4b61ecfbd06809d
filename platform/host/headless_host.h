#pragma once
// The host for tests: no display. It puts a manual clock on the main run loop, makes windows, injects touch
// sequences (taps, drags, pinches), steps time frame by frame (timers, display links, animations) and reads
// a window back as an image.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/graphics/image.h"
#include "platform/uikit/window.h"

namespace host {

class HeadlessHost {
public:
    // Resets the run loop, the application, the screens and the gesture arbitration for a clean test.
    HeadlessHost();
    ~HeadlessHost();

    double now() const;
    // A visible key window (the main screen's bounds when no frame is given).
    std::shared_ptr<ui::Window> makeWindow();
    std::shared_ptr<ui::Window> makeWindow(const cg::Rect& frame);

    // Single touches. Each sends one event at the current time.
    ui::TouchPtr touchDown(const std::shared_ptr<ui::Window>& window, cg::Point p);
    void touchMove(const ui::TouchPtr& touch, cg::Point p);
    void touchUp(const ui::TouchPtr& touch);
    void touchCancel(const ui::TouchPtr& touch);
    // Several fingers in one event.
    ui::TouchSet touchesDown(const std::shared_ptr<ui::Window>& window, const std::vector<cg::Point>& points);
    void touchesMove(const ui::TouchSet& touches, const std::vector<cg::Point>& points);
    void touchesUp(const ui::TouchSet& touches);

    // Composite gestures; time moves on by `duration` spread over the steps.
    void tap(const std::shared_ptr<ui::Window>& window, cg::Point p, double holdSeconds = 0.05);
    void drag(const std::shared_ptr<ui::Window>& window, cg::Point from, cg::Point to, int steps = 10,
              double duration = 0.2);
    // Two fingers on either side of `centre` along x, their distance going from startSpan to endSpan.
    void pinch(const std::shared_ptr<ui::Window>& window, cg::Point centre, double startSpan, double endSpan,
               int steps = 10, double duration = 0.2);

    // Keys, as the desktop host hands them over: each goes to the first responder when it takes keys
    // (a text field that is editing); false when nothing takes it.
    bool typeText(const std::string& text);
    bool pressDeleteBackward();
    bool pressReturn();

    // Resizes a window as a desktop user would: a window that fills its screen resizes the screen too, and
    // the main screen's window sets the orientations from its aspect (turning its root controller).
    void resizeWindow(const std::shared_ptr<ui::Window>& window, cg::Size size);

    // Moves time forward in display frames: due timers fire, display links tick, windows render.
    void step(double seconds);
    void runUntilIdle();
    // The window as it looks now (tiles drawn first when waitForTiles).
    cg::ImagePtr snapshot(const std::shared_ptr<ui::Window>& window, bool waitForTiles = true);
    // The screen as the desktop host shows it: its visible windows composited by level (null: the main
    // screen), at the screen's scale.
    cg::ImagePtr snapshotScreen(const ui::ScreenPtr& screen = nullptr, bool waitForTiles = true);

    static constexpr double kFrame = 1.0 / 60;

    // There is no desktop here: programs the layer would start (the default viewer, the mail program) are
    // recorded instead, one argument vector each, in order.
    const std::vector<std::vector<std::string>>& launchedPrograms() const { return *launched_; }

private:
    void send(const ui::TouchSet& touches);
    std::shared_ptr<ns::ManualClock> clock_;
    std::shared_ptr<std::vector<std::vector<std::string>>> launched_;
};

}  // namespace host
