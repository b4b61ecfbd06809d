#pragma once
// A finger (or the mouse, or a stylus) on the screen, from the moment it comes down until it lifts or is
// cancelled. The same Touch object is handed out for every event of its sequence, so its address is a
// stable identity.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"

namespace ui {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };
// Direct: a finger on a touch screen; Stylus: a pen; IndirectPointer: a pointing device such as the mouse.
enum class TouchType { Direct, Stylus, IndirectPointer };

class Touch : public ns::Object {
public:
    Touch();

    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return tapCount_; }
    TouchType type() const { return type_; }
    // The view the touch began in (the hit view), and its window.
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<Window> window() const { return window_.lock(); }
    // Locations in a view's coordinates; a null view means the window's.
    cg::Point locationInView(const View* view) const;
    cg::Point previousLocationInView(const View* view) const;
    // Stylus pressure kept from the tablet (0..maximumPossibleForce), 0 for fingers and the mouse.
    double force() const { return force_; }
    double maximumPossibleForce() const { return maximumForce_; }
    // A number unique among the touches of this process.
    std::uint64_t identifier() const { return identifier_; }
    // The recognisers this touch is delivered to.
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers() const;

    // For hosts and the window that route touches.
    void setPhase(TouchPhase p) { phase_ = p; }
    void setTimestamp(double t) { timestamp_ = t; }
    void setTapCount(int n) { tapCount_ = n; }
    void setType(TouchType t) { type_ = t; }
    void setForce(double force, double maximum) { force_ = force; maximumForce_ = maximum; }
    void setWindowLocation(cg::Point p) { previous_ = location_; location_ = p; }
    void resetLocation(cg::Point p) { previous_ = location_ = p; }
    cg::Point windowLocation() const { return location_; }
    void setView(const std::shared_ptr<View>& v) { view_ = v; }
    void setWindow(const std::shared_ptr<Window>& w) { window_ = w; }

    // Routing state kept by the window.
    struct Routing {
        std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
        std::vector<TouchPhase> pendingForView;  // phases held back from the view
        bool viewGotBegan = false;
        bool viewDone = false;  // ended, cancelled, or taken by a recogniser
    };
    Routing& routing() { return routing_; }

private:
    TouchPhase phase_ = TouchPhase::Began;
    double timestamp_ = 0;
    int tapCount_ = 1;
    TouchType type_ = TouchType::Direct;
    double force_ = 0;
    double maximumForce_ = 0;
    std::weak_ptr<View> view_;
    std::weak_ptr<Window> window_;
    cg::Point location_;
    cg::Point previous_;
    std::uint64_t identifier_;
    Routing routing_;
};

using TouchPtr = std::shared_ptr<Touch>;
// The platform hands touches around in sets; here a vector without duplicates, in arrival order.
using TouchSet = std::vector<TouchPtr>;

enum class EventType { Touches, Motion, RemoteControl };

class Event {
public:
    EventType type() const { return EventType::Touches; }
    double timestamp() const { return timestamp_; }
    const TouchSet& allTouches() const { return touches_; }
    TouchSet touchesForView(const View* view) const;
    TouchSet touchesForWindow(const Window* window) const;
    TouchSet touchesForGestureRecognizer(const GestureRecognizer* recognizer) const;

    void setTimestamp(double t) { timestamp_ = t; }
    void setAllTouches(TouchSet t) { touches_ = std::move(t); }

private:
    double timestamp_ = 0;
    TouchSet touches_;
};

}  // namespace ui
