/*
 * Drives a second screen attached to the device: one window there shows a view supplied by the
 * current client, or a default picture when there is none. Notifications registered in the
 * constructor steer it. A connection leads through startExternalMonitor to setUpExternalScreen,
 * which makes the window; a disconnection empties and drops it. The other methods take a set
 * window_ as the sign that the screen is in use, and applicationIsSleeping_ holds connections back
 * until the application is active again.
 */
#include "app/Classes/control/services/external_monitor_manager.h"

#include <mutex>

#include "app/Classes/control/services/analytic_service.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/foundation/notification_center.h"
#include "platform/uikit/application.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"

namespace {
std::mutex& instanceLock() {
    static std::mutex lock;
    return lock;
}
std::shared_ptr<ExternalMonitorManager>& shared() {
    static std::shared_ptr<ExternalMonitorManager> manager;
    return manager;
}
}  // namespace

std::shared_ptr<ExternalMonitorManager> ExternalMonitorManager::instance() {
    std::lock_guard lock(instanceLock());
    if (!shared()) shared() = std::make_shared<ExternalMonitorManager>();
    return shared();
}

// The pointer is swapped out under the lock but released after it. If this was the last reference,
// the destructor then runs without the lock, so a call back into instance() cannot deadlock on it.
void ExternalMonitorManager::releaseExternalMonitorManager() {
    std::shared_ptr<ExternalMonitorManager> old;
    {
        std::lock_guard lock(instanceLock());
        old.swap(shared());
    }
}

ExternalMonitorManager::ExternalMonitorManager()
    : defaultViewImageName_("ext_monitor_image.png"),
      defaultViewBkgdColor_(cg::Color::rgb(static_cast<float>(101.0 / 255.0), static_cast<float>(6.0 / 255.0), 0.0f, 1.0f)) {
    auto center = ns::NotificationCenter::defaultCenter();
    // The registrations end with the manager (their tokens are its members).
    auto call = [this](void (ExternalMonitorManager::*method)()) {
        return [this, method](const ns::Notification&) { (this->*method)(); };
    };
    observers_.push_back(center->addObserver(ui::ScreenDidConnectNotification, nullptr, call(&ExternalMonitorManager::screenDidConnect)));
    observers_.push_back(
        center->addObserver(ui::ScreenDidDisconnectNotification, nullptr, call(&ExternalMonitorManager::screenDidDisconnect)));
    observers_.push_back(center->addObserver(ui::ApplicationWillResignActiveNotification, nullptr,
                                             call(&ExternalMonitorManager::applicationWillResignActive)));
    observers_.push_back(center->addObserver(ui::ApplicationDidBecomeActiveNotification, nullptr,
                                             call(&ExternalMonitorManager::applicationDidBecomeActive)));
}

ExternalMonitorManager::~ExternalMonitorManager() {
    // Ends the notifications first, so that none reaches the manager while its window is being
    // taken down.
    observers_.clear();
    if (window_) {
        window_->setHidden(true);
        window_->setScreen(nullptr);
    }
}

// A screen that mirrors the main one is left to the system, so a single such screen makes the
// answer false.
bool ExternalMonitorManager::needToControlExternalMonitor() const {
    auto screens = ui::Screen::screens();
    auto main = ui::Screen::mainScreen();
    for (const auto& screen : screens)
        if (screen->mirroredScreen() == main) return false;
    return screens.size() > 1;
}

// Gives the device's height in pixels, on a pad the shorter side whichever way it is held. A pad
// frame of 1024 by 748 at scale 2 gives 748 * 2 = 1496. Fractions of a point are cut off before
// scaling.
int ExternalMonitorManager::targetModeHeight() {
    auto main = ui::Screen::mainScreen();
    auto frame = main->applicationFrame();
    double length = kpx::UIDeviceCurrentDeviceIsPad() ? std::min(frame.size.width, frame.size.height) : frame.size.height;
    return static_cast<int>(static_cast<int>(length) * main->scale());
}

// Picks the lowest mode that reaches the target, or the highest one if none does. With heights
// 480, 1080, 768 and target 720, the choice goes from 480 to 1080, the first to reach it, and then
// to 768. With target 1200 it stays at 1080. Equal heights keep the earlier mode; an empty list
// gives nullopt.
std::optional<ui::ScreenMode> ExternalMonitorManager::chooseMode(const std::vector<ui::ScreenMode>& modes, int target) {
    std::optional<ui::ScreenMode> choice;
    bool reached = false;
    for (const auto& mode : modes) {
        double height = mode.size.height;
        if (!reached) {
            if (height >= target) {
                reached = true;
                choice = mode;
            } else if (!choice || height > choice->size.height) {
                choice = mode;
            }
        } else if (height >= target && height < choice->size.height) {
            choice = mode;
        }
    }
    return choice;
}

bool ExternalMonitorManager::setUpExternalScreen() {
    auto app = ui::Application::sharedApplication();
    auto keyWindow = app->keyWindow();
    if (!keyWindow || !needToControlExternalMonitor()) return false;
    if (window_) return true;
    auto screens = ui::Screen::screens();
    // Index 1 exists because needToControlExternalMonitor has required more than one screen; index
    // 0 is the main screen.
    auto screen = screens.at(1);
    // The mode is set before the bounds are read, since the window takes its size from them.
    if (auto mode = chooseMode(screen->availableModes(), targetModeHeight())) screen->setCurrentMode(*mode);
    auto size = screen->bounds().size;
    window_ = ui::Window::make(cg::Rect(0, 0, size.width, size.height));
    window_->setUserInteractionEnabled(false);
    window_->setScreen(screen);
    window_->makeKeyAndVisible();
    window_->setHidden(false);
    // Touches stay on the device.
    keyWindow->makeKeyAndVisible();
    return true;
}

void ExternalMonitorManager::addViewBackgroundColor(const ui::ViewPtr& view, std::optional<cg::Color> color) {
    if (!view || !setUpExternalScreen()) return;
    removeAllViews();
    window_->addSubview(view);
    window_->setBackgroundColor(color);
}

void ExternalMonitorManager::removeView(const ui::ViewPtr& view) {
    if (!window_ || !view || view->superview().get() != window_.get()) return;
    view->removeFromSuperview();
    if (auto client = currentClient()) client->releaseViewForExternalMonitor(view);
    // window_ is tested again because the client's callback may have stopped the monitor in the
    // meantime.
    if (window_ && window_->subviews().empty()) showDefaultView();
}

void ExternalMonitorManager::removeAllViews() {
    // Reads the window and its first view afresh on each pass, as the client called in the loop
    // may change either.
    while (window_ && !window_->subviews().empty()) {
        auto view = window_->subviews().front();
        view->removeFromSuperview();
        if (auto client = currentClient()) client->releaseViewForExternalMonitor(view);
    }
}

void ExternalMonitorManager::showDefaultView() {
    if (!setUpExternalScreen()) return;
    auto bounds = window_->bounds();
    if (!defaultViewImageName_.empty()) {
        auto imageView = std::make_shared<ui::ImageView>(cg::Rect(0, 0, bounds.size.width, bounds.size.height));
        imageView->setImage(ui::Image::imageNamed(defaultViewImageName_));
        imageView->setContentMode(ui::ViewContentMode::ScaleAspectFit);
        imageView->setCenter(cg::Point{bounds.size.width / 2, bounds.size.height / 2});
        imageView->setOpaque(true);
        window_->addSubview(imageView);
    }
    if (defaultViewBkgdColor_) window_->setBackgroundColor(defaultViewBkgdColor_);
}

void ExternalMonitorManager::startExternalMonitor() {
    if (!setUpExternalScreen()) return;
    auto client = currentClient();
    ui::ViewPtr view = client ? client->getViewForExternalMonitor() : nullptr;
    if (view)
        addViewBackgroundColor(view, client->getBackgroundColorForExternalMonitor());
    else
        showDefaultView();
}

void ExternalMonitorManager::stopExternalMonitor() {
    if (!window_) return;
    removeAllViews();
    window_->setHidden(true);
    window_->setScreen(nullptr);
    window_.reset();
}

ui::ViewPtr ExternalMonitorManager::currentView() const {
    if (!window_ || window_->subviews().empty()) return nullptr;
    return window_->subviews().back();
}

void ExternalMonitorManager::screenDidConnect() {
    // A screen connected during sleep is not lost: applicationDidBecomeActive starts it later if
    // there is still no window.
    if (applicationIsSleeping_) return;
    startExternalMonitor();
    AnalyticService::trackActionWithId(kAnalyticTrackConnectVGA);
}

void ExternalMonitorManager::screenDidDisconnect() { stopExternalMonitor(); }

void ExternalMonitorManager::applicationWillResignActive() { applicationIsSleeping_ = true; }

void ExternalMonitorManager::applicationDidBecomeActive() {
    if (!applicationIsSleeping_) return;
    applicationIsSleeping_ = false;
    // A window that lasted through the sleep is kept with its content.
    if (!window_) startExternalMonitor();
}
