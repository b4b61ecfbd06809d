/*
 * Drives the ui layer without a display, on a clock that moves only when told to. Touch helpers
 * build or change Touch objects and send them to their window stamped with the current time; the
 * composite gestures put step() between those events, so timers, display links and animations run
 * while fingers are down. The Touch objects a press returns must be handed back for its moves and
 * release. Snapshots render at the current time without advancing it. Run loop, screens and
 * application are process-wide, so constructing a host wipes what an earlier one set up.
 */
#include "platform/host/headless_host.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/display_link.h"
#include "platform/quartz/tiled_layer.h"
#include "platform/uikit/application.h"
#include "platform/uikit/desktop_launcher.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/url_scheme_handlers.h"
#include "platform/uikit/gesture_recognizer.h"
#include "platform/uikit/key_input.h"
#include "platform/host/screen_image.h"

namespace host {

HeadlessHost::HeadlessHost() {
    auto& loop = ns::RunLoop::main();
    loop.resetForTesting();
    clock_ = loop.useManualClock(0);
    ui::GestureArbiter::shared().reset();
    ui::Screen::resetForTesting();
    ui::Application::resetForTesting();
    ui::resetOrientationsForTesting();
    ui::setURLSchemeQuery(nullptr);
    // The launcher shares ownership of the list, so it can still record if it outlives this
    // object.
    launched_ = std::make_shared<std::vector<std::vector<std::string>>>();
    ui::setDesktopLauncher([launched = launched_](const std::vector<std::string>& argv) {
        launched->push_back(argv);
        return true;
    });
}

HeadlessHost::~HeadlessHost() {
    // Waits for tiles still being drawn before the shared state below is reset.
    ca::TiledLayer::waitForAllTiles();
    ui::GestureArbiter::shared().reset();
    ui::setDesktopLauncher(nullptr);
    ui::setURLSchemeQuery(nullptr);
}

void HeadlessHost::resizeWindow(const std::shared_ptr<ui::Window>& window, cg::Size size) {
    auto screen = window->screen();
    // Compared before anything is resized: a 300 x 200 window on a 300 x 200 screen takes the
    // screen along to 400 x 500, while a smaller one changes alone.
    const bool standsForScreen = screen && window->frame().size == screen->bounds().size;
    if (standsForScreen) screen->setSize(size);
    window->setFrame(cg::Rect(window->frame().origin, size));
    if (standsForScreen && screen == ui::Screen::mainScreen()) ui::updateOrientationsForWindow(window);
}

bool HeadlessHost::typeText(const std::string& text) { return ui::sendTextToFirstResponder(text); }
bool HeadlessHost::pressDeleteBackward() { return ui::sendDeleteBackwardToFirstResponder(); }
bool HeadlessHost::pressReturn() { return ui::sendReturnToFirstResponder(); }

double HeadlessHost::now() const { return ns::RunLoop::main().now(); }

std::shared_ptr<ui::Window> HeadlessHost::makeWindow() { return makeWindow(ui::Screen::mainScreen()->bounds()); }

std::shared_ptr<ui::Window> HeadlessHost::makeWindow(const cg::Rect& frame) {
    auto w = ui::Window::make(frame);
    w->makeKeyAndVisible();
    return w;
}

void HeadlessHost::send(const ui::TouchSet& touches) {
    if (touches.empty()) return;
    // The first touch's window gets the whole set, so touches of different windows must not be
    // mixed.
    auto window = touches.front()->window();
    if (window) window->sendTouches(touches, now());
}

ui::TouchSet HeadlessHost::touchesDown(const std::shared_ptr<ui::Window>& window, const std::vector<cg::Point>& ps) {
    ui::TouchSet set;
    for (auto p : ps) {
        auto t = std::make_shared<ui::Touch>();
        t->setPhase(ui::TouchPhase::Began);
        t->resetLocation(p);
        t->setWindow(window);
        set.push_back(t);
    }
    window->sendTouches(set, now());
    return set;
}

void HeadlessHost::touchesMove(const ui::TouchSet& touches, const std::vector<cg::Point>& ps) {
    for (std::size_t i = 0; i < touches.size() && i < ps.size(); ++i) {
        touches[i]->setPhase(ui::TouchPhase::Moved);
        touches[i]->setWindowLocation(ps[i]);
    }
    send(touches);
}

void HeadlessHost::touchesUp(const ui::TouchSet& touches) {
    for (auto& t : touches) {
        t->setPhase(ui::TouchPhase::Ended);
        t->setWindowLocation(t->windowLocation());
    }
    send(touches);
}

ui::TouchPtr HeadlessHost::touchDown(const std::shared_ptr<ui::Window>& window, cg::Point p) {
    return touchesDown(window, {p}).front();
}

void HeadlessHost::touchMove(const ui::TouchPtr& touch, cg::Point p) { touchesMove({touch}, {p}); }
void HeadlessHost::touchUp(const ui::TouchPtr& touch) { touchesUp({touch}); }

void HeadlessHost::touchCancel(const ui::TouchPtr& touch) {
    touch->setPhase(ui::TouchPhase::Cancelled);
    send({touch});
}

void HeadlessHost::tap(const std::shared_ptr<ui::Window>& window, cg::Point p, double hold) {
    auto t = touchDown(window, p);
    step(hold);
    touchUp(t);
}

void HeadlessHost::drag(const std::shared_ptr<ui::Window>& window, cg::Point from, cg::Point to, int steps,
                        double duration) {
    // At least one step, so the divisions below have a divisor and the end point is reached.
    steps = std::max(1, steps);
    auto t = touchDown(window, from);
    for (int i = 1; i <= steps; ++i) {
        // Time passes before each move: with the defaults 0.02 s, which is one full frame and a
        // short one.
        step(duration / steps);
        double f = static_cast<double>(i) / steps;
        touchMove(t, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    touchUp(t);
}

void HeadlessHost::pinch(const std::shared_ptr<ui::Window>& window, cg::Point c, double s0, double s1, int steps,
                         double duration) {
    steps = std::max(1, steps);
    auto ts = touchesDown(window, {{c.x - s0 / 2, c.y}, {c.x + s0 / 2, c.y}});
    for (int i = 1; i <= steps; ++i) {
        step(duration / steps);
        // From 100 to 200 in 10 steps the span goes 110, 120 and so on to 200, each finger moving
        // 5 points outwards per step about a fixed centre.
        double s = s0 + (s1 - s0) * i / steps;
        touchesMove(ts, {{c.x - s / 2, c.y}, {c.x + s / 2, c.y}});
    }
    touchesUp(ts);
}

void HeadlessHost::step(double seconds) {
    auto& loop = ns::RunLoop::main();
    double end = now() + seconds;
    loop.runUntilIdle();
    // The tolerance keeps rounding from adding a sliver of a frame at the end: 0.05 s makes three
    // frames. With zero seconds just the loop's pending work runs.
    while (now() + 1e-12 < end) {
        double next = std::min(end, now() + kFrame);
        loop.advance(next - now());
        // Timers go first, then links, then rendering, so a frame shows what both changed. Links
        // are told a full frame even when the last advance is shorter.
        ca::DisplayLink::tickAll(now(), kFrame);
        for (auto& w : ui::Application::sharedApplication()->windows())
            if (!w->isHidden()) w->renderFrame(now());
        loop.runUntilIdle();
    }
}

void HeadlessHost::runUntilIdle() { ns::RunLoop::main().runUntilIdle(); }

cg::ImagePtr HeadlessHost::snapshot(const std::shared_ptr<ui::Window>& window, bool waitForTiles) {
    window->renderFrame(now());
    if (waitForTiles) {
        ca::TiledLayer::waitForAllTiles();
        window->renderFrame(now());
    }
    return window->compositor().image();
}

cg::ImagePtr HeadlessHost::snapshotScreen(const ui::ScreenPtr& screen, bool waitForTiles) {
    auto s = screen ? screen : ui::Screen::mainScreen();
    auto render = [&] {
        for (auto& w : ui::Window::visibleWindowsOnScreen(s)) w->renderFrame(now());
    };
    // composeScreenImage reads the windows as last rendered, so they are brought up to date first.
    render();
    if (waitForTiles) {
        ca::TiledLayer::waitForAllTiles();
        render();
    }
    return composeScreenImage(s);
}

}  // namespace host
