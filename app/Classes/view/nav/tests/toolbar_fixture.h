#pragma once
// The stage of the toolbar tests: a page open for editing with two drawing layers (from the command tests'
// stage), a headless window with a white ground, pad or phone layout and either toolbar side, and a recorder
// of the panel broadcast.

#include <string>
#include <vector>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/model/tests/page_test_drawings.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/window.h"

class ToolbarTest : public CommandTest {
protected:
    // One broadcast as heard: a hide-all with its spared name ("" for none), or a panel command.
    struct Heard {
        bool hideAll;
        std::string exclude;
        ns::Dictionary userInfo;
    };

    void SetUp() override {
        CommandTest::SetUp();
        window = host.makeWindow({0, 0, 1024, 768});
        ground = ui::View::make({0, 0, 1024, 768});
        ground->setBackgroundColor(cg::Color::gray(1));
        window->addSubview(ground);
        window->makeKeyAndVisible();
        setLayout(true, true);
        listener = NotificationCenters::viewCenter()->addObserver(
            NavNotification::kName, nullptr, [this](const ns::Notification& n) {
                heard.push_back({NavNotification::isHideAll(n), NavNotification::command(n, NavNotification::kExclude),
                                 n.userInfo()});
            });
    }
    void TearDown() override {
        listener.remove();
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        CommandTest::TearDown();
    }

    // Read when the views are made.
    void setLayout(bool pad, bool toolbarLeft) {
        kpx::UIDeviceSetUserInterfaceIdiom(pad ? kpx::kUserInterfaceIdiomPad : kpx::kUserInterfaceIdiomPhone);
        appData().setToolbarPosition(toolbarLeft ? 0 : 1);
    }

    // Undoable strokes on the active layer.
    void strokes(int n) {
        for (int i = 0; i < n; ++i) page_testing::stroke(state(), *state().activeLayer());
    }

    // The centre of a view in window coordinates.
    static cg::Point centerOf(const ui::View& view) {
        const cg::Rect b = view.bounds();
        return view.convertPointToView({b.midX(), b.midY()}, nullptr);
    }
    void tap(const ui::View& view) { host.tap(window, centerOf(view)); }

    std::shared_ptr<ui::Window> window;
    ui::ViewPtr ground;
    std::vector<Heard> heard;
    ns::ObserverToken listener;
};
