#pragma once
// The whole application started as the process entry starts it, behind the desktop host's window: the mouse,
// the pen tablet and the wheel arrive as the Qt events a desktop sends, and the host turns them into
// touches. Time is the manual clock of the shell fixture: within a gesture only the clock moves (timers),
// and a main-loop turn is one frame of the desktop host (posted calls and due timers, then the display
// refresh).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/Classes/tests/app_shell_fixture.h"
#include "app/Classes/view/organizer_view_controller.h"
#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "framework/Classes/view/kpx_organizer_document_tile.h"
#include "platform/bluetooth/pen_tablet.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/gui_application.h"
#include "platform/host/desktop_host.h"
#include "shared/stylus/Classes/sty_stylus_state_hud.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"

class DesktopAppTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        static int argc = 1;
        static char name[] = "dorvo";
        static char* argv[] = {name, nullptr};
        // The process's one Qt application object, shared with every other test of the process.
        cg::ensureGuiApplication();
        desktop = std::make_unique<host::DesktopHost>(argc, argv);
        // The start-up starts the one stylus state display afresh.
        STYStylusStateHUD::resetForTesting();
    }
    void TearDown() override {
        cb::reportPenTabletEvent({cb::PenTabletEventKind::LeaveProximity});
        cb::setPenTabletPresent(false);
        desktop.reset();
        AppShellTest::TearDown();
        STYStylusStateHUD::resetForTesting();
    }

    // Launches the application, shows its window on the desktop and opens the first page with a click on
    // its tile.
    void openFirstPage() {
        launch();
        desktop->syncWindows();
        dismissUpsell();
        auto organizer = std::dynamic_pointer_cast<OrganizerViewController>(nav()->viewControllers().front());
        ASSERT_TRUE(organizer);
        std::shared_ptr<KPXOrganizerDocumentTile> tile;
        for (const auto& v : organizer->organizerView()->gridView()->tileContainerView()->subviews())
            if (auto t = std::dynamic_pointer_cast<KPXOrganizerDocumentTile>(v); t && t->file()) tile = t;
        ASSERT_TRUE(tile);
        const cg::Rect frame = tile->convertRectToView(tile->bounds(), nullptr);
        click({frame.midX(), frame.midY()});
        settle();
        ASSERT_TRUE(screen());
        desktop->syncWindows();
    }
    std::shared_ptr<SketchViewController> screen() const {
        return std::dynamic_pointer_cast<SketchViewController>(top());
    }
    PageEditState& state() const { return *Model::instance()->sketchEditingState(); }

    // Only the clock moves: timers run, nothing posted does, and the display does not refresh.
    static void pass(double seconds = host::HeadlessHost::kFrame) { ns::RunLoop::main().advance(seconds); }
    // One turn of the main loop as the desktop host makes it.
    void turn() { desktop->frame(); }

    void mouse(host::MouseAction action, cg::Point p) {
        ASSERT_TRUE(desktop->sendMouseForTesting(delegate->window(), action, p));
    }
    void click(cg::Point p) {
        mouse(host::MouseAction::Press, p);
        pass(0.05);
        mouse(host::MouseAction::Release, p);
        settle(0.5);
    }
    // A mouse drag in `steps` moves a frame apart; nothing runs after the release.
    void mouseStroke(cg::Point from, cg::Point to, int steps = 12) {
        mouse(host::MouseAction::Press, from);
        for (int i = 1; i <= steps; ++i) {
            pass();
            mouse(host::MouseAction::Move, lerp(from, to, double(i) / steps));
        }
        mouse(host::MouseAction::Release, to);
    }
    // The same with the tablet's pen at one pressure.
    void penStroke(cg::Point from, cg::Point to, double pressure, int steps = 12) {
        auto window = delegate->window();
        ASSERT_TRUE(desktop->sendTabletForTesting(window, host::MouseAction::Press, from, pressure));
        for (int i = 1; i <= steps; ++i) {
            pass();
            desktop->sendTabletForTesting(window, host::MouseAction::Move, lerp(from, to, double(i) / steps), pressure);
        }
        desktop->sendTabletForTesting(window, host::MouseAction::Release, to, pressure);
    }
    // The pen hovering over the window, as a desktop reports it before the pen touches.
    void penNear(cg::Point at) {
        desktop->sendTabletForTesting(delegate->window(), host::MouseAction::Move, at, 0);
    }

    // The tight bounds of the active layer's figures, oldest first.
    std::vector<geom::Box<float>> figures() const {
        std::vector<geom::Box<float>> boxes;
        for (const graphics::Graphic& child : *state().activeLayer())
            if (const auto* figure = dynamic_cast<const graphics::FigureGraphic*>(&child))
                boxes.push_back(figure->invalidationBounds());
        return boxes;
    }
    // A window point in drawing coordinates.
    cg::Point toDrawing(cg::Point windowPoint) const {
        auto view = screen()->drawingView();
        return view->viewToTarget(view->convertPointFromView(windowPoint, nullptr));
    }

    static cg::Point lerp(cg::Point a, cg::Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

    std::unique_ptr<host::DesktopHost> desktop;
};
