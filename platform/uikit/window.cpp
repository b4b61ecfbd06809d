/*
 * Connects a view tree to the application, the touch input and the compositor. Touches enter at
 * sendTouches, which drops those blocked by exclusive touch, gives new ones a view and a tap
 * count, and passes the rest to the shared GestureArbiter. touches_ and ignored_ carry the fingers
 * still down from one call to the next. Key status and the list of windows live in the shared
 * Application, which must exist before a window is made through make. Drawing order and touch
 * targets both come from visibleWindowsOnScreen.
 */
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
    // Registration needs a shared pointer to the window, which the constructor cannot provide yet.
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
    // The scale may differ on the new screen, so what was drawn for the old one cannot be reused.
    compositor_.invalidate();
}

bool Window::isKeyWindow() const { return Application::sharedApplication()->keyWindow().get() == this; }

void Window::makeKeyWindow() {
    auto app = Application::sharedApplication();
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    auto old = app->keyWindow();
    if (old == self) return;
    // Covers a window that was constructed without make.
    app->registerWindow(self);
    // The old window resigns while the application still names it as key, and the new one is told
    // only after setKeyWindow, so observers of its notification find isKeyWindow() true.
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
    // A view that is set again is not taken out first. A null view just leaves the window without
    // content.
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

void Window::sendTouches(const TouchSet& input, double timestamp) {
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    TouchSet changed;
    for (auto& t : input) {
        // An ignored touch stays ignored through all its phases, even if the view that blocked it
        // lets go meanwhile; its end or cancellation only removes it from the list.
        if (std::find(ignored_.begin(), ignored_.end(), t) != ignored_.end()) {
            if (t->phase() == TouchPhase::Ended || t->phase() == TouchPhase::Cancelled)
                ignored_.erase(std::remove(ignored_.begin(), ignored_.end(), t), ignored_.end());
            continue;
        }
        if (t->phase() == TouchPhase::Began && blockedByExclusiveTouch(*t)) {
            ignored_.push_back(t);
            continue;
        }
        changed.push_back(t);
    }
    if (changed.empty()) return;
    for (auto& t : changed) {
        t->setTimestamp(timestamp);
        t->setWindow(self);
        if (t->phase() == TouchPhase::Began) {
            ViewPtr hit = hitTest(t->windowLocation(), nullptr);
            // A touch that hits no view belongs to the window itself.
            t->setView(hit ? hit : ViewPtr(self));
            cg::Point p = t->windowLocation();
            bool near = std::hypot(p.x - lastTapPoint_.x, p.y - lastTapPoint_.y) <= kMultiTapDistance;
            // Time and distance run from the end of the last touch to the start of this one. If a
            // first tap ended at 10.0, a touch at 10.2 and 30 away gets count 2; at 10.5 it starts
            // again at 1.
            int count = (timestamp - lastTapTime_ <= kMultiTapInterval && near) ? lastTapCount_ + 1 : 1;
            t->setTapCount(count);
            if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
        } else if (t->phase() == TouchPhase::Ended) {
            // Only an ended touch is remembered, so a cancelled one does not count towards a
            // multiple tap.
            lastTapTime_ = timestamp;
            lastTapPoint_ = t->windowLocation();
            lastTapCount_ = t->tapCount();
        }
    }
    Event event;
    event.setTimestamp(timestamp);
    event.setAllTouches(touches_);
    GestureArbiter::shared().deliver(changed, event);
    // Finished touches leave only after delivery, so the event still lists them among all touches.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const TouchPtr& t) {
                                      return t->phase() == TouchPhase::Ended || t->phase() == TouchPhase::Cancelled;
                                  }),
                   touches_.end());
}

bool Window::blockedByExclusiveTouch(const Touch& touch) const {
    // While a view with exclusive touch tracks a finger, no other view of the window gets one, and a view
    // with exclusive touch gets none while other views track fingers.
    ViewPtr hit = const_cast<Window*>(this)->hitTest(touch.windowLocation(), nullptr);
    for (auto& t : touches_) {
        auto v = t->view();
        // Fingers on the same view do not block each other, so a view with exclusive touch can
        // still track several.
        if (!v || v == hit) continue;
        if (v->isExclusiveTouch() || (hit && hit->isExclusiveTouch())) return true;
    }
    return false;
}

std::vector<std::shared_ptr<Window>> Window::visibleWindowsOnScreen(const ScreenPtr& screen) {
    std::vector<std::shared_ptr<Window>> windows;
    for (auto& w : Application::sharedApplication()->windows())
        if (!w->isHidden() && w->screen() == screen) windows.push_back(w);
    // The sort must be stable: windows of equal level keep the application's order.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    return windows;
}

std::shared_ptr<Window> Window::windowAtScreenPoint(const ScreenPtr& screen, cg::Point point) {
    auto windows = visibleWindowsOnScreen(screen);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto& w = *it;
        const cg::Rect f = w->frame(), b = w->bounds();
        // Turns the screen point into window coordinates: with the frame at (100, 50) and bounds
        // at zero, (130, 70) becomes (30, 20). A window whose hitTest finds nothing passes the
        // point to the one beneath.
        cg::Point local{point.x - f.origin.x + b.origin.x, point.y - f.origin.y + b.origin.y};
        if (w->hitTest(local, nullptr)) return w;
    }
    return nullptr;
}

cg::Rect Window::renderFrame(double time) {
    if (compositor_.rootLayer() != layer()) compositor_.setRootLayer(layer());
    // Only the screen's bottom window stands on black. Every window above it, of a higher level (an alert's)
    // or of the same level shown later (an overlay's own window), is laid over those beneath: what it leaves
    // unpainted must let them show.
    const auto shown = visibleWindowsOnScreen(screen_);
    // The list is empty when this window is itself hidden and no other is shown; it then counts as
    // the bottom one.
    const bool bottom = shown.empty() || shown.front().get() == this;
    compositor_.setClearsToTransparent(!bottom);
    compositor_.setSize(bounds().size, screen_->scale());
    return compositor_.render(time);
}

}  // namespace ui
