/*
 * Turns the touches on a view into control events and delivers them to registered targets and
 * blocks. The touch handlers follow a single touch from began to ended or cancelled, updating the
 * highlight before they send the matching events. sendEvents() goes through the registrations in
 * order, and sendAction() performs a selector on the target or along the responder chain. Handlers
 * may change or release the control, so the handlers and sendEvents() hold a reference to it while
 * they run.
 */
#include "platform/uikit/control.h"

#include <algorithm>

namespace ui {

Control::Control(const cg::Rect& frame) : View(frame) {}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

// The flags combine: a selected control under a finger reports highlighted and selected together.
unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

void Control::addTarget(std::weak_ptr<ns::Object> target, const ns::Selector& action, unsigned events) {
    // Tells a target that was never given from one that has expired: only an empty weak pointer
    // has the same ownership as a default one. expired() would be true for both.
    const bool nilTarget = !target.owner_before(std::weak_ptr<ns::Object>{}) &&
                           !std::weak_ptr<ns::Object>{}.owner_before(target);
    for (auto& e : entries_) {
        if (!e.block && e.action == action && e.nilTarget == nilTarget &&
            (nilTarget || ns::sameObject(e.target, target))) {
            // The same target and action share one entry, so registering them again widens the
            // events rather than making the action run twice.
            e.events |= events;
            return;
        }
    }
    entries_.push_back({std::move(target), nilTarget, action, nullptr, events});
}

// A null target or an empty action matches every one. Only the given event bits are cleared, and
// an entry goes once it has none left. Blocks are passed over, as they have neither target nor
// selector to match.
void Control::removeTarget(const ns::Object* target, const ns::Selector& action, unsigned events) {
    for (auto& e : entries_) {
        if (e.block) continue;
        if (target && (e.nilTarget || e.target.lock().get() != target)) continue;
        if (!action.empty() && e.action != action) continue;
        e.events &= ~events;
    }
    std::erase_if(entries_, [](const Entry& e) { return e.events == 0; });
}

void Control::addAction(std::function<void(Control& sender)> action, unsigned events) {
    entries_.push_back({{}, false, {}, std::move(action), events});
}

std::vector<std::shared_ptr<ns::Object>> Control::allTargets() const {
    std::vector<std::shared_ptr<ns::Object>> out;
    for (const auto& e : entries_) {
        // Lists each living target once, however many actions it has; blocks and entries without a
        // target add nothing.
        if (auto t = e.target.lock(); t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
}

unsigned Control::allControlEvents() const {
    unsigned events = 0;
    for (const auto& e : entries_) events |= e.events;
    return events;
}

void Control::sendActionsForControlEvents(unsigned events) { sendEvents(events, nullptr); }

void Control::sendEvents(unsigned events, Event* event) {
    // A copy, and the control kept alive: an action may remove targets or the control itself.
    auto self = std::static_pointer_cast<Control>(shared_from_this());
    std::vector<Entry> entries = entries_;
    for (const auto& e : entries) {
        // One shared bit is enough, and an entry runs once per call even if several bits match, as
        // with TouchDown and TouchDownRepeat sent together.
        if (!(e.events & events)) continue;
        if (e.block) {
            e.block(*this);
            continue;
        }
        // Locked only at its turn, so a target released by an earlier action in this pass is
        // skipped.
        std::shared_ptr<ns::Object> target = e.target.lock();
        if (!target && !e.nilTarget) continue;  // the target is gone
        sendAction(e.action, target, event);
    }
}

void Control::sendAction(const ns::Selector& action, const std::shared_ptr<ns::Object>& target, Event*) {
    ns::Variant sender(std::static_pointer_cast<ns::Object>(shared_from_this()));
    if (target) {
        target->performSelector(action, sender);
        return;
    }
    std::shared_ptr<Responder> responder = Responder::currentFirstResponder();
    // With no first responder the search starts at the control itself and climbs from there.
    if (!responder) responder = std::static_pointer_cast<Responder>(shared_from_this());
    for (; responder; responder = responder->nextResponder()) {
        if (responder->respondsToSelector(action)) {
            responder->performSelector(action, sender);
            return;
        }
    }
}

ViewPtr Control::hitTest(cg::Point point, Event* event) {
    // Returning before the base search also keeps the subviews of a disabled control from being
    // hit.
    if (!enabled_) return nullptr;
    return View::hitTest(point, event);
}

bool Control::insideForTracking(const Touch& touch) const {
    // The negative inset enlarges the bounds on every side, so a finger sliding slightly off the
    // edge still counts as inside.
    return bounds().insetBy(-kTouchInsideMargin, -kTouchInsideMargin).contains(touch.locationInView(this));
}

void Control::touchesBegan(const TouchSet& touches, Event* event) {
    if (tracking_ || touches.empty() || !enabled_) return;
    auto self = shared_from_this();
    trackedTouch_ = touches.front();
    touchInside_ = true;
    tracking_ = beginTrackingWithTouch(*trackedTouch_, event);
    setHighlighted(true);
    sendEvents(trackedTouch_->tapCount() > 1 ? (ControlEventTouchDown | ControlEventTouchDownRepeat)
                                             : ControlEventTouchDown,
               event);
}

void Control::touchesMoved(const TouchSet& touches, Event* event) {
    if (!trackedTouch_ || std::find(touches.begin(), touches.end(), trackedTouch_) == touches.end()) return;
    auto self = shared_from_this();
    const bool wasInside = touchInside_;
    touchInside_ = insideForTracking(*trackedTouch_);
    // The highlight follows the finger, changing only when it crosses the enlarged edge.
    if (touchInside_ != wasInside) setHighlighted(touchInside_);
    // Once this answers false, the tracking calls stop for this touch, but the drag events below
    // go on.
    if (tracking_) tracking_ = continueTrackingWithTouch(*trackedTouch_, event);
    // Crossing the edge is told before the drag itself.
    if (touchInside_ != wasInside)
        sendEvents(touchInside_ ? ControlEventTouchDragEnter : ControlEventTouchDragExit, event);
    sendEvents(touchInside_ ? ControlEventTouchDragInside : ControlEventTouchDragOutside, event);
}

void Control::touchesEnded(const TouchSet& touches, Event* event) {
    if (!trackedTouch_ || std::find(touches.begin(), touches.end(), trackedTouch_) == touches.end()) return;
    auto self = shared_from_this();
    // Moving the touch out clears the member before any handler runs, while the local keeps the
    // touch alive for the calls below.
    TouchPtr touch = std::move(trackedTouch_);
    touchInside_ = insideForTracking(*touch);
    if (tracking_) endTrackingWithTouch(touch.get(), event);
    tracking_ = false;
    // The highlight goes off before the action runs, so handlers see the control in its released
    // state.
    setHighlighted(false);
    sendEvents(touchInside_ ? ControlEventTouchUpInside : ControlEventTouchUpOutside, event);
    touchInside_ = false;
}

void Control::touchesCancelled(const TouchSet& touches, Event* event) {
    if (!trackedTouch_ || std::find(touches.begin(), touches.end(), trackedTouch_) == touches.end()) return;
    auto self = shared_from_this();
    // A cancelled touch ends with TouchCancel alone; neither of the touch-up events is sent.
    trackedTouch_.reset();
    if (tracking_) cancelTrackingWithEvent(event);
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendEvents(ControlEventTouchCancel, event);
}

}  // namespace ui
