/*
 * Holds the one shared application object and moves it between active, inactive and background.
 * Each life-cycle step checks or changes state_, tells the delegate and then posts the matching
 * notification, so observers hear after the delegate. Larger steps are built from smaller ones:
 * entering the background first resigns active, and entering the foreground ends by becoming
 * active. Posting uses shared_from_this, so the object must be owned by a shared_ptr. Windows are
 * held weakly and drop out of the list when they die.
 */
#include "platform/uikit/application.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/url_scheme_handlers.h"
#include "platform/uikit/window.h"

namespace ui {

namespace {
// How long background tasks may run after the application left the foreground, as the platform allows.
constexpr double kBackgroundTaskAllowance = 600;

// Returns a reference to the pointer itself, so resetForTesting can put a new object in its place;
// whoever still holds the old one keeps it.
std::shared_ptr<Application>& shared() {
    static std::shared_ptr<Application> app = std::make_shared<Application>();
    return app;
}
}  // namespace

std::shared_ptr<Application> Application::sharedApplication() { return shared(); }
void Application::resetForTesting() { shared() = std::make_shared<Application>(); }

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : windows_)
        if (auto s = w.lock()) out.push_back(s);
    return out;
}

void Application::registerWindow(const std::shared_ptr<Window>& window) {
    // Dead entries are cleared at each registration, so the list does not grow as windows come and
    // go.
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [](auto& w) { return w.expired(); }),
                   windows_.end());
    // Registering a window again keeps its first position, which windows() relies on for its
    // order.
    for (auto& w : windows_)
        if (w.lock() == window) return;
    windows_.push_back(window);
}

bool Application::openURL(const std::string& url) { return openURLHandler_ ? openURLHandler_(url) : false; }

bool Application::canOpenURL(const std::string& url) const {
    // Only a scheme the desktop has a program for: a caller with a fallback page must learn it cannot.
    if (!openURLHandler_) return false;
    const auto scheme = urlScheme(url);
    return scheme && urlSchemeIsHandled(*scheme);
}

BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    // Numbering starts at 1, which keeps 0 free for BackgroundTaskInvalid. An empty handler is
    // stored too, so the task still counts as running.
    BackgroundTaskIdentifier id = nextTask_++;
    backgroundTasks_[id] = std::move(handler);
    return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier task) { backgroundTasks_.erase(task); }

double Application::backgroundTimeRemaining() const {
    // Outside the background there is no limit, shown as the largest double. After 45 seconds in
    // the background the result is 600 - 45 = 555, and past 600 it stays at 0.
    if (state_ != ApplicationState::Background) return std::numeric_limits<double>::max();
    return std::max(0.0, kBackgroundTaskAllowance - (ns::RunLoop::main().now() - backgroundSince_));
}

bool Application::hasLaunchArgument(const std::string& arg) const {
    return std::find(arguments_.begin(), arguments_.end(), arg) != arguments_.end();
}

void Application::post(const char* name, ns::Dictionary userInfo) {
    ns::NotificationCenter::defaultCenter()->post(name, shared_from_this(), std::move(userInfo));
}

bool Application::launch(const ns::Dictionary& options, bool inBackground) {
    // A second launch reports success without telling the delegate or posting again.
    if (launched_) return true;
    launched_ = true;
    auto keep = shared_from_this();
    if (inBackground) {
        // Set before the delegate is called, so it already sees the background state and a running
        // allowance while launching.
        state_ = ApplicationState::Background;
        backgroundSince_ = ns::RunLoop::main().now();
    }
    bool ok = true;
    // A false answer is only passed back to the caller; the notification and the activation still
    // follow.
    if (auto d = delegate_) ok = d->applicationDidFinishLaunchingWithOptions(*this, options);
    post(ApplicationDidFinishLaunchingNotification, options);
    if (!inBackground) becomeActive();
    return ok;
}

void Application::becomeActive() {
    if (state_ == ApplicationState::Active) return;
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive(*this);
    post(ApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    if (auto d = delegate_) d->applicationWillResignActive(*this);
    post(ApplicationWillResignActiveNotification);
    // Changed last, unlike in becomeActive: the delegate and observers hear that the application
    // will resign while it still reads as Active.
    state_ = ApplicationState::Inactive;
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    // Does nothing when already inactive, so the resign messages are not sent twice.
    resignActive();
    state_ = ApplicationState::Background;
    backgroundSince_ = ns::RunLoop::main().now();
    if (auto d = delegate_) d->applicationDidEnterBackground(*this);
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    // The will-enter messages are heard in the Inactive state; becomeActive then makes the second
    // step.
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillEnterForeground(*this);
    post(ApplicationWillEnterForegroundNotification);
    becomeActive();
}

void Application::terminate() {
    if (auto d = delegate_) d->applicationWillTerminate(*this);
    post(ApplicationWillTerminateNotification);
    // Tasks still running get their expiration handlers, as when the allowance runs out.
    auto tasks = std::move(backgroundTasks_);
    // The tasks were moved out first, so a handler that calls endBackgroundTask erases from this
    // empty map and not from the one being looped over.
    backgroundTasks_.clear();
    for (auto& [id, handler] : tasks)
        if (handler) handler();
}

void Application::quitAfterBackgroundTasks(const std::function<void()>& pumpOnce, double maxSeconds) {
    auto keep = shared_from_this();
    enterBackground();
    // The steady clock ignores changes to the system time. The limit is checked only between
    // pumps, so one long pumpOnce can overrun it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!backgroundTasks_.empty() && std::chrono::steady_clock::now() < deadline) pumpOnce();
    terminate();
}

void Application::receiveMemoryWarning() {
    if (auto d = delegate_) d->applicationDidReceiveMemoryWarning(*this);
    post(ApplicationDidReceiveMemoryWarningNotification);
}

bool Application::handleOpenURL(const std::string& url, const std::string& sourceApplication) {
    // A delegate that overrides only applicationHandleOpenURL is reached too, as the default
    // applicationOpenURL forwards to it.
    if (auto d = delegate_) return d->applicationOpenURL(*this, url, sourceApplication, ns::Value());
    return false;
}

}  // namespace ui
