#pragma once
// The framework's application delegate: it owns the window and the root navigation controller, runs the
// launch sequence and turns each platform life-cycle callback into a hook. Every hook is empty or neutral
// here; the application's delegate derives from this class and fills them. Two notices go to the screen
// the user sees, through its responder chain (kpx_responder_notices.h): a URL to open and the application
// having become active.

#include <memory>
#include <string>

#include "framework/Classes/services/kpx_host_strings.h"
#include "platform/foundation/object.h"
#include "platform/uikit/application.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/window.h"

class KPXNavigationApplicationDelegate : public ns::Object, public ui::ApplicationDelegate {
public:
    // The launch argument that marks a unit-test run: a bare window and no hooks.
    static constexpr const char* kTestingArgument = "-XCTest";

    std::shared_ptr<ui::Window> window() override { return window_; }
    const std::shared_ptr<ui::NavigationController>& navigationController() const { return navigationController_; }
    bool isTesting() const { return isTesting_; }

    // --- Hooks, in the order the launch calls them ---------------------------------------------
    virtual std::shared_ptr<KPXAllStrings> hostStrings() { return nullptr; }
    virtual void initializeApplication() {}
    virtual ui::ViewControllerPtr createRootController() { return nullptr; }
    virtual bool useAutorotateNavigationController() const { return false; }
    virtual void finishInitializeApplication() {}
    // Asks the visible screen's responder chain whether it opens the URL.
    virtual bool handleOpenURL(const std::string& url);
    virtual void activateApplication() {}
    virtual void willSuspendApplication() {}
    virtual void suspendApplication() {}
    virtual void resumeApplication() {}
    virtual void exitApplication() {}
    virtual void memoryWarning() {}
    // Whether entering the background may suspend the application (the desktop always can).
    virtual bool deviceSupportsMultitasking() const { return true; }

    // --- Platform callbacks ----------------------------------------------------------------------
    bool applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                  const ns::Dictionary& options) override;
    void applicationDidBecomeActive(ui::Application&) override;
    void applicationWillResignActive(ui::Application&) override { willSuspendApplication(); }
    void applicationDidEnterBackground(ui::Application&) override;
    void applicationWillEnterForeground(ui::Application&) override { resumeApplication(); }
    void applicationWillTerminate(ui::Application&) override { exitApplication(); }
    void applicationDidReceiveMemoryWarning(ui::Application&) override { memoryWarning(); }
    bool applicationHandleOpenURL(ui::Application&, const std::string& url) override { return handleOpenURL(url); }

private:
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> navigationController_;
    bool isTesting_ = false;
};
