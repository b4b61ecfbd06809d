#pragma once
// The application object: its delegate, its state, its windows, URLs, background tasks and launch
// arguments. The host (or a test) drives the life cycle through the methods under "Life cycle"; each tells
// the delegate and posts the platform's notification.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/uikit/responder.h"

namespace ui {

class Application;
class Window;

inline constexpr const char* ApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* ApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* ApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* ApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* ApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* ApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
// Launch option keys: a URL the application was started with; a start to fetch newsstand downloads or to
// hear of a location change (the desktop starts for neither, but a launch may say so).
inline constexpr const char* ApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char* ApplicationLaunchOptionsNewsstandDownloadsKey = "UIApplicationLaunchOptionsNewsstandDownloadsKey";
inline constexpr const char* ApplicationLaunchOptionsLocationKey = "UIApplicationLaunchOptionsLocationKey";

enum class ApplicationState { Active, Inactive, Background };

using BackgroundTaskIdentifier = unsigned long;
inline constexpr BackgroundTaskIdentifier BackgroundTaskInvalid = 0;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const ns::Dictionary& options) { return true; }
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    virtual bool applicationHandleOpenURL(Application&, const std::string& url) { return false; }
    virtual bool applicationOpenURL(Application& app, const std::string& url, const std::string& sourceApplication,
                                    const ns::Value& annotation) {
        return applicationHandleOpenURL(app, url);
    }
    // The delegate's window, when it keeps one.
    virtual std::shared_ptr<Window> window() { return nullptr; }
};

class Application : public Responder {
public:
    static std::shared_ptr<Application> sharedApplication();
    // A fresh application object (tests).
    static void resetForTesting();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }
    ApplicationState applicationState() const { return state_; }

    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    // Every window alive, in the order they were made.
    std::vector<std::shared_ptr<Window>> windows() const;

    // Opens a URL with the desktop's handler (set by the host); false when there is none or it refuses.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    void setOpenURLHandler(std::function<bool(const std::string&)> handler) { openURLHandler_ = std::move(handler); }

    BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(BackgroundTaskIdentifier task);
    std::size_t backgroundTaskCount() const { return backgroundTasks_.size(); }
    // Seconds the background tasks may still run.
    double backgroundTimeRemaining() const;

    // The process's arguments after the program name ("-XCTest" marks a test run).
    const std::vector<std::string>& launchArguments() const { return arguments_; }
    void setLaunchArguments(std::vector<std::string> args) { arguments_ = std::move(args); }
    bool hasLaunchArgument(const std::string& arg) const;

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool b) { idleTimerDisabled_ = b; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool b) { networkActivity_ = b; }
    bool isIgnoringInteractionEvents() const { return ignoringEvents_ > 0; }
    void beginIgnoringInteractionEvents() { ++ignoringEvents_; }
    void endIgnoringInteractionEvents() { if (ignoringEvents_ > 0) --ignoringEvents_; }

    // Life cycle. launch tells the delegate it finished launching, posts the did-finish-launching
    // notification with the options as its user info, and then makes the application active; launched in
    // the background, it stays there until it enters the foreground.
    bool launch(const ns::Dictionary& options = {}, bool inBackground = false);
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    // Quits as a user leaving the application would: resigns active and enters the background, so the
    // delegate saves what is open, then waits until every background task has ended (or `maxSeconds`
    // of real time have passed), calling `pumpOnce` to run the main loop meanwhile, and only then
    // terminates.
    void quitAfterBackgroundTasks(const std::function<void()>& pumpOnce, double maxSeconds);
    void receiveMemoryWarning();
    // A URL handed to the running application by the desktop.
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication = {});

    // For windows.
    void registerWindow(const std::shared_ptr<Window>& window);
    void setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

private:
    void post(const char* name, ns::Dictionary userInfo = {});

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    std::weak_ptr<Window> keyWindow_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::function<bool(const std::string&)> openURLHandler_;
    std::map<BackgroundTaskIdentifier, std::function<void()>> backgroundTasks_;
    BackgroundTaskIdentifier nextTask_ = 1;
    double backgroundSince_ = 0;
    std::vector<std::string> arguments_;
    bool statusBarHidden_ = false;
    bool idleTimerDisabled_ = false;
    bool networkActivity_ = false;
    int ignoringEvents_ = 0;
    bool launched_ = false;
};

}  // namespace ui
