#pragma once
// The whole application started headless in a fresh data root, as the process entry starts it: the
// application's delegate launched by the application object, the real store, framework model and file
// system, a manual clock. Tests drive it with touches and the life-cycle calls and read the screen back.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/brelk_app_delegate.h"
#include "app/Classes/control/commands/color_theme_commands.h"
#include "app/Classes/control/commands/initialize_application_command.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/tests/kpx_model_test_support.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/uikit/kpx_alert_view.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "framework/Classes/uikit/kpx_eyedropper_view.h"
#include "framework/Classes/view/colorCapture/kpx_color_capture_view.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager_classes.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"
#include "testing/app/recording_analytic_service.h"
#include "testing/app/recording_tintra_sync_engine.h"

class AppShellTest : public kpx::testing::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        STYStylusManager::resetInstanceForTesting();
        InitializeApplicationCommand::resetForTesting();
        KPXAutorotateNavigationController::resetOrientationStateForTesting();
        std::filesystem::create_directories(kpx::NSDocumentsDirectory());
        themeSync = RecordingTintraSyncEngine::install();
        // The usage-tracking question answered, so that no first-launch alert takes the touches.
        analytics->status = kAnalyticPrivacyOptedIn;
    }
    void TearDown() override {
        KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        KPXActivityBlocker::hide();
        KPXAlertView::hide();
        host.step(1);
        ui::Application::resetForTesting();
        delegate.reset();
        Model::setInstance(nullptr);
        KPXModel::setInstance(nullptr);
        RecordingTintraSyncEngine::uninstall();
        ColorThemeCommands::setImplementation(nullptr);
        // The start-up filled the colour picker slot and gave the drag manager the window (which holds the
        // whole screen, toolbar and all); a later test in this process starts without either.
        KPXColorPickerView::setFactory(nullptr);
        KPXDragManager::instance()->clearDrag();
        KPXDragManager::instance()->initializeWithWindow(nullptr);
        InitializeApplicationCommand::resetForTesting();
        // The start-up's loupe and capture screen: a later test in this process starts without them.
        KPXEyedropperView::setMaker(nullptr);
        KPXColorCaptureView::setMaker(nullptr);
        STYStylusManager::resetInstanceForTesting();
        // The start-up registered the brands; a later test in this process starts without them.
        STYStylusBrandManagerClasses::removeAllClassesForTesting();
        ModelTest::TearDown();
    }

    // Starts the application as the process entry does.
    void launch(std::vector<std::string> arguments = {}) {
        delegate = BrelkAppDelegate::make();
        auto app = ui::Application::sharedApplication();
        app->setLaunchArguments(std::move(arguments));
        app->setDelegate(delegate);
        app->launch();
        settle();
    }
    // Lets queued tasks, delayed performs and animations run their course.
    void settle(double seconds = 1) {
        for (int i = 0; i < 5; ++i) {
            host.step(seconds / 5);
            KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        }
        host.step(0.1);
    }
    std::shared_ptr<ui::NavigationController> nav() const { return delegate->navigationController(); }
    ui::ViewControllerPtr top() const { return nav() ? nav()->topViewController() : nullptr; }
    std::size_t depth() const { return nav() ? nav()->viewControllers().size() : 0; }
    // The upsell page seen once, as its dismiss button leaves it.
    void dismissUpsell() {
        Model::instance()->appData()->setHasViewedUpsellPage(true);
        settle();
    }

    host::HeadlessHost host;
    RecordingAnalyticService::Installed analytics;
    std::shared_ptr<RecordingTintraSyncEngine> themeSync;
    std::shared_ptr<BrelkAppDelegate> delegate;
};
