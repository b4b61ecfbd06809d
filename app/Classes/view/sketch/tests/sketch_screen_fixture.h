#pragma once
// The drawing screen pushed on a navigation controller in a 1024 × 768 window of the headless host, as the
// application delegate pushes it, over the command tests' model with an open page. The header, toolbar,
// pen-tip menu and brush display are recorders.

#include <memory>

#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/control/services/external_monitor_manager.h"
#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "framework/Classes/uikit/kpx_image_picker.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/orientation.h"
#include "testing/app/recording_sketch_screen_parts.h"

// A task that holds the main queue until it is told to finish.
class HeldTask : public KPXModelTask {
public:
    void start() override {}
    void release() { finish(); }
};

class SketchScreenTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
        window = host.makeWindow();
        nav = ui::NavigationController::make(std::make_shared<ui::ViewController>());
        ui::setRootViewController(window, nav);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        if (controller && nav->topViewController() == controller) nav->popViewControllerAnimated(false);
        host.step(0.5);
        controller.reset();
        KPXImagePicker::dismissPickerFor(nullptr);
        KPXActivityBlocker::hide();
        ExternalMonitorManager::releaseExternalMonitorManager();
        nav.reset();
        window.reset();
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        CommandTest::TearDown();
    }

    // Pushes the screen and lets the push finish.
    void showScreen() {
        controller = SketchViewController::createController();
        nav->pushViewController(controller, false);
        host.step(0.5);
    }
    void connectExternalScreen(cg::Size size) {
        external = ui::Screen::make(size, 1);
        ui::Screen::connectScreen(external);
    }

    SketchEditingView& editingView() { return *controller->drawingView(); }
    const std::vector<std::string>& calls() { return parts.log->calls; }

    RecordingSketchScreenParts parts;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<SketchViewController> controller;
    ui::ScreenPtr external;
};
