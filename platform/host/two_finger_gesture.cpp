#include "platform/host/two_finger_gesture.h"

#include <cmath>
#include <limits>
#include <optional>

#include "platform/uikit/control.h"

namespace host {

TwoFingerGesture::~TwoFingerGesture() {
    if (quietTimer_) quietTimer_->invalidate();
}

namespace {

bool isWithinControl(ui::ViewPtr view) {
    for (; view; view = view->superview())
        if (std::dynamic_pointer_cast<ui::Control>(view)) return true;
    return false;
}

// The half spans tried, widest first: down to the least at which a pinch still tells one notch of zoom.
constexpr double kHalfSpans[] = {TwoFingerGesture::kSpan / 2, 80, 64, 50, 40, 32, 25, 20, 16};

// From the centre to the second finger: the widest half span, across or else up and down, whose two fingers
// both land on the target view. None when even the least does not fit.
std::optional<cg::Point> halfSpanOn(ui::Window& window, const ui::ViewPtr& target, cg::Point centre) {
    const auto lands = [&](cg::Point half) {
        return window.hitTest({centre.x - half.x, centre.y - half.y}, nullptr) == target &&
               window.hitTest({centre.x + half.x, centre.y + half.y}, nullptr) == target;
    };
    for (const double half : kHalfSpans)
        for (const cg::Point h : {cg::Point{half, 0}, cg::Point{0, half}})
            if (lands(h)) return h;
    return std::nullopt;
}

struct FingerPlacement {
    cg::Point centre;
    cg::Point half;
};

// The fingers around the pointer. In a corner of the view no two fingers fit around it far enough apart,
// so their centre moves in, as little as will do.
std::optional<FingerPlacement> placeFingers(ui::Window& window, const ui::ViewPtr& target, cg::Point at) {
    if (auto half = halfSpanOn(window, target, at)) return FingerPlacement{at, *half};
    constexpr int kStep = 4, kReach = 24;
    std::optional<FingerPlacement> best;
    double nearest = std::numeric_limits<double>::infinity();
    for (int dx = -kReach; dx <= kReach; dx += kStep)
        for (int dy = -kReach; dy <= kReach; dy += kStep) {
            const double distance = std::hypot(dx, dy);
            if (distance == 0 || distance >= nearest) continue;
            const cg::Point centre{at.x + dx, at.y + dy};
            if (window.hitTest(centre, nullptr) != target) continue;
            if (auto half = halfSpanOn(window, target, centre)) {
                best = FingerPlacement{centre, *half};
                nearest = distance;
            }
        }
    return best;
}

}  // namespace

bool TwoFingerGesture::begin(const ui::ScreenPtr& screen, cg::Point centre) {
    if (isActive()) return true;
    auto window = ui::Window::windowAtScreenPoint(screen, centre);
    if (!window) return false;
    const cg::Rect f = window->frame();
    const cg::Point at{centre.x - f.origin.x, centre.y - f.origin.y};
    // Made-up fingers never press a control, and both land on the view under the pointer: a view that saw
    // only one of them would take it for a finger of its own (a stroke, a drag of a control).
    auto target = window->hitTest(at, nullptr);
    if (!target || isWithinControl(target)) return false;
    const auto placement = placeFingers(*window, target, at);
    if (!placement) return false;
    window_ = window;
    centre_ = {placement->centre.x + f.origin.x, placement->centre.y + f.origin.y};
    half_ = placement->half;
    fingers_ = {std::make_shared<ui::Touch>(), std::make_shared<ui::Touch>()};
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -1 : 1;
        fingers_[i]->setPhase(ui::TouchPhase::Began);
        fingers_[i]->resetLocation({placement->centre.x + side * half_.x, placement->centre.y + side * half_.y});
    }
    send();
    return true;
}

void TwoFingerGesture::pan(cg::Point delta) {
    if (!isActive()) return;
    centre_ = {centre_.x + delta.x, centre_.y + delta.y};
    moved();
}

void TwoFingerGesture::zoom(double factor) {
    if (!isActive() || !(factor > 0) || !std::isfinite(factor)) return;
    // The fingers never meet, however far the user pinches.
    const double length = std::hypot(half_.x, half_.y);
    const double newLength = std::max(kSpan * 1e-4, length * factor);
    half_ = {half_.x / length * newLength, half_.y / length * newLength};
    moved();
}

void TwoFingerGesture::rotate(double radians) {
    if (!isActive() || !std::isfinite(radians)) return;
    const double c = std::cos(radians), s = std::sin(radians);
    half_ = {half_.x * c - half_.y * s, half_.x * s + half_.y * c};
    moved();
}

void TwoFingerGesture::moved() {
    auto window = window_.lock();
    if (!window) {
        fingers_.clear();
        return;
    }
    const cg::Rect f = window->frame();
    for (int i = 0; i < 2; ++i) {
        const double side = i == 0 ? -1 : 1;
        fingers_[i]->setPhase(ui::TouchPhase::Moved);
        fingers_[i]->setWindowLocation(
            {centre_.x + side * half_.x - f.origin.x, centre_.y + side * half_.y - f.origin.y});
    }
    send();
}

void TwoFingerGesture::end(bool cancelled) {
    if (quietTimer_) {
        quietTimer_->invalidate();
        quietTimer_.reset();
    }
    if (!isActive()) return;
    for (auto& t : fingers_) {
        t->setPhase(cancelled ? ui::TouchPhase::Cancelled : ui::TouchPhase::Ended);
        t->setWindowLocation(t->windowLocation());
    }
    send();
    fingers_.clear();
    window_.reset();
}

void TwoFingerGesture::endWhenQuiet() {
    if (quietTimer_) quietTimer_->invalidate();
    quietTimer_ = ns::Timer::scheduledTimer(kQuietEnd, false, [this](ns::Timer&) { end(); });
}

void TwoFingerGesture::send() {
    auto window = window_.lock();
    if (!window) return;
    auto fingers = fingers_;  // a recogniser's action may end the gesture
    window->sendTouches(fingers, ns::RunLoop::main().now());
}

}  // namespace host
