#pragma once
// Drives a second screen (a video adapter or a wireless display) that the system does not already mirror
// the device onto: one window there showing the current client's view, or a default picture, following
// screen connection and disconnection and keeping quiet while the application is inactive. One shared
// instance; main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/observer_token.h"
#include "platform/graphics/color.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/view.h"
#include "platform/uikit/window.h"

// What the screen that supplies the view implements.
class ExternalMonitorClient {
public:
    virtual ~ExternalMonitorClient() = default;
    // The view to show on the second screen, or null.
    virtual ui::ViewPtr getViewForExternalMonitor() = 0;
    virtual std::optional<cg::Color> getBackgroundColorForExternalMonitor() = 0;
    // The manager has taken the client's view off the second screen.
    virtual void releaseViewForExternalMonitor(const ui::ViewPtr& view) = 0;
};

class ExternalMonitorManager : public ns::Object {
public:
    static std::shared_ptr<ExternalMonitorManager> instance();
    static void releaseExternalMonitorManager();

    ExternalMonitorManager();
    ~ExternalMonitorManager() override;

    const ui::WindowPtr& externalMonitorWindow() const { return window_; }
    std::shared_ptr<ExternalMonitorClient> currentClient() const { return client_.lock(); }
    void setCurrentClient(std::weak_ptr<ExternalMonitorClient> client) { client_ = std::move(client); }
    const std::string& defaultViewImageName() const { return defaultViewImageName_; }
    void setDefaultViewImageName(std::string name) { defaultViewImageName_ = std::move(name); }
    const std::optional<cg::Color>& defaultViewBkgdColor() const { return defaultViewBkgdColor_; }
    void setDefaultViewBkgdColor(std::optional<cg::Color> color) { defaultViewBkgdColor_ = color; }
    bool applicationIsSleeping() const { return applicationIsSleeping_; }

    // NO while any screen mirrors the main screen; otherwise YES when there is more than one screen.
    bool needToControlExternalMonitor() const;
    bool setUpExternalScreen();
    void addViewBackgroundColor(const ui::ViewPtr& view, std::optional<cg::Color> color);
    void removeView(const ui::ViewPtr& view);
    void removeAllViews();
    void showDefaultView();
    void startExternalMonitor();
    void stopExternalMonitor();
    // The last subview of the external window, or null.
    ui::ViewPtr currentView() const;

    // The pixel height the external screen's mode should reach: the main screen's short side on a pad,
    // its height on a phone, at its scale.
    static int targetModeHeight();
    // The least tall mode that reaches the target (the first of equals), else the tallest (the first of
    // equals). Empty when there are no modes.
    static std::optional<ui::ScreenMode> chooseMode(const std::vector<ui::ScreenMode>& modes, int target);

    // Notification handlers.
    void screenDidConnect();
    void screenDidDisconnect();
    void applicationWillResignActive();
    void applicationDidBecomeActive();

private:
    ui::WindowPtr window_;
    std::weak_ptr<ExternalMonitorClient> client_;
    std::string defaultViewImageName_;
    std::optional<cg::Color> defaultViewBkgdColor_;
    bool applicationIsSleeping_ = false;
    std::vector<ns::ObserverToken> observers_;
};
