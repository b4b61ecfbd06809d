#include "platform/uikit/window.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/notification_center.h"
#include "platform/uikit/application.h"
#include "platform/uikit/gesture_recognizer.h"

namespace ui {

namespace {
// Taps closer than this in time and place count as one multiple tap.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 40;
}  // namespace

std::shared_ptr<Window> Window::make(const cg::Rect& frame) {
    auto w = std::make_shared<Window>(frame);
    Application::sharedApplication()->registerWindow(w);
    return w;
}

Window::Window(const cg::Rect& frame) : View(frame), screen_(Screen::mainScreen()) {
    setHidden(true);
    layer()->setContentsScale(screen_->scale());
}

Window::~Window() = default;

void Window::setScreen(ScreenPtr screen) {
    screen_ = screen ? std::move(screen) : Screen::mainScreen();
    layer()->setContentsScale(screen_->scale());
    compositor_.invalidate();
}

bool Window::isKeyWindow() const { return Application::sharedApplication()->keyWindow().get() == this; }

void Window::makeKeyWindow() {
    auto app = Application::sharedApplication();
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    auto old = app->keyWindow();
    if (old == self) return;
    app->registerWindow(self);
    if (old) old->resignKeyWindow();
    app->setKeyWindow(self);
    becomeKeyWindow();
}

void Window::makeKeyAndVisible() {
    if (isHidden()) {
        setHidden(false);
        ns::NotificationCenter::defaultCenter()->post(WindowDidBecomeVisibleNotification, shared_from_this());
    }
    makeKeyWindow();
}

void Window::becomeKeyWindow() {
    ns::NotificationCenter::defaultCenter()->post(WindowDidBecomeKeyNotification, shared_from_this());
}

void Window::resignKeyWindow() {
    ns::NotificationCenter::defaultCenter()->post(WindowDidResignKeyNotification, shared_from_this());
}

void Window::setRootViewController(ResponderPtr controller, ViewPtr view) {
    if (rootView_ && rootView_ != view) rootView_->removeFromSuperview();
    rootController_ = std::move(controller);
    rootView_ = std::move(view);
    if (rootView_) {
        rootView_->setFrame(bounds());
        rootView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        addSubview(rootView_);
    }
}

std::shared_ptr<Responder> Window::nextResponder() const { return Application::sharedApplication(); }

void Window::sendTouches(const TouchSet& changed, double timestamp) {
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    for (auto& t : changed) {
        t->setTimestamp(timestamp);
        t->setWindow(self);
        if (t->phase() == TouchPhase::Began) {
            ViewPtr hit = hitTest(t->windowLocation(), nullptr);
            t->setView(hit ? hit : ViewPtr(self));
            cg::Point p = t->windowLocation();
            bool near = std::hypot(p.x - lastTapPoint_.x, p.y - lastTapPoint_.y) <= kMultiTapDistance;
            int count = (timestamp - lastTapTime_ <= kMultiTapInterval && near) ? lastTapCount_ + 1 : 1;
            t->setTapCount(count);
            if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
        } else if (t->phase() == TouchPhase::Ended) {
            lastTapTime_ = timestamp;
            lastTapPoint_ = t->windowLocation();
            lastTapCount_ = t->tapCount();
        }
    }
    Event event;
    event.setTimestamp(timestamp);
    event.setAllTouches(touches_);
    GestureArbiter::shared().deliver(changed, event);
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const TouchPtr& t) {
                                      return t->phase() == TouchPhase::Ended || t->phase() == TouchPhase::Cancelled;
                                  }),
                   touches_.end());
}

cg::Rect Window::renderFrame(double time) {
    if (compositor_.rootLayer() != layer()) compositor_.setRootLayer(layer());
    compositor_.setSize(bounds().size, screen_->scale());
    return compositor_.render(time);
}

}  // namespace ui
