#pragma once
// The drawing screen over an open page, and two fingers panning it, for the touch-to-frame benchmarks: the
// screen's controller pushed on a navigation controller in a 1024 x 768 pad window with the brush selected;
// each gesture moves both fingers together in small steps, one display frame after each, and the time from
// a move to the end of its frame is one latency. Gestures alternate in direction so the view stays over the
// drawing.

#include <memory>
#include <vector>

#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/control/services/external_monitor_manager.h"
#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "bench/latency.h"
#include "bench/open_page_fixture.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/orientation.h"

namespace bench {

struct DrawingScreen {
    explicit DrawingScreen(host::HeadlessHost& h) : host(h) {
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
        ToolSelectedCommand::performWithToolSelected("brush1");
        host.runUntilIdle();
        window = host.makeWindow({0, 0, 1024, 768});
        nav = ui::NavigationController::make(std::make_shared<ui::ViewController>());
        ui::setRootViewController(window, nav);
        window->makeKeyAndVisible();
        controller = SketchViewController::createController();
        nav->pushViewController(controller, false);
        host.step(0.5);
    }
    ~DrawingScreen() {
        nav->popViewControllerAnimated(false);
        host.step(0.5);
        controller.reset();
        KPXActivityBlocker::hide();
        ExternalMonitorManager::releaseExternalMonitorManager();
        nav.reset();
        window.reset();
        host.runUntilIdle();
    }
    host::HeadlessHost& host;
    ui::WindowPtr window;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<SketchViewController> controller;
};

struct TwoFingerPan {
    // Moves past the pan's start threshold, not timed: the gesture has not begun during them.
    int leadInMoves = 4;
    double leadInStep = 4;
    int panMoves = 100;
    double stepX = 2, stepY = 1;
    double fingerGap = 160;
    cg::Point centre{512, 384};

    std::vector<cg::Point> fingersAt(cg::Point c) const {
        return {{c.x - fingerGap / 2, c.y}, {c.x + fingerGap / 2, c.y}};
    }

    // One gesture in `direction` (1 or -1) centred on `centre`, adding each timed move's latency; the
    // fingers stay down so the caller can look at the screen mid-gesture, then call `lift`.
    ui::TouchSet move(host::HeadlessHost& host, const ui::WindowPtr& window, double direction,
                      std::vector<double>& latencies) const {
        const double travel = leadInMoves * leadInStep + panMoves * stepX;
        cg::Point at{centre.x - direction * travel / 2, centre.y - direction * panMoves * stepY / 2};
        const ui::TouchSet touches = host.touchesDown(window, fingersAt(at));
        host.step(host::HeadlessHost::kFrame);
        for (int i = 0; i < leadInMoves; ++i) {
            at.x += direction * leadInStep;
            host.touchesMove(touches, fingersAt(at));
            host.step(host::HeadlessHost::kFrame);
        }
        for (int i = 0; i < panMoves; ++i) {
            at.x += direction * stepX;
            at.y += direction * stepY;
            const auto t0 = LatencyClock::now();
            host.touchesMove(touches, fingersAt(at));
            host.step(host::HeadlessHost::kFrame);
            latencies.push_back(msSince(t0));
        }
        return touches;
    }

    static void lift(host::HeadlessHost& host, const ui::TouchSet& touches) {
        host.touchesUp(touches);
        host.step(host::HeadlessHost::kFrame);
    }
};

}  // namespace bench
