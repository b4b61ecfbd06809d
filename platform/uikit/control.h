#pragma once
// A control: a view with enabled, selected and highlighted states that tracks one touch and sends actions
// to targets for control events. Subclasses refine tracking through the four tracking hooks and may
// override the state setters (calling the base) to react to changes.

#include <functional>
#include <memory>
#include <vector>

#include "platform/uikit/view.h"

namespace ui {

// The platform's state bits; Normal is no bit.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

enum class ControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    explicit Control(const cg::Rect& frame = {});

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // The state bits of the three flags.
    unsigned state() const;

    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment a) { hAlign_ = a; setNeedsLayout(); }
    ControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment a) { vAlign_ = a; setNeedsLayout(); }

    // Target-action. A target is held weakly and gets the selector with the control as argument; a null
    // target sends the action along the responder chain from the first responder (else from the control).
    // Adding the same target, selector and events again changes nothing.
    void addTarget(std::weak_ptr<ns::Object> target, const ns::Selector& action, unsigned events);
    // Removes matching pairs; a null target matches every target, an empty action every action.
    void removeTarget(const ns::Object* target, const ns::Selector& action, unsigned events);
    // A block for the events; kept until the control dies.
    void addAction(std::function<void(Control& sender)> action, unsigned events);
    std::vector<std::shared_ptr<ns::Object>> allTargets() const;
    unsigned allControlEvents() const;
    void sendActionsForControlEvents(unsigned events);
    // Sends one action; subclasses may intercept.
    virtual void sendAction(const ns::Selector& action, const std::shared_ptr<ns::Object>& target, Event* event);

    // Tracking of the touch that began on the control.
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }
    virtual bool beginTrackingWithTouch(Touch& touch, Event* event) { return true; }
    virtual bool continueTrackingWithTouch(Touch& touch, Event* event) { return true; }
    virtual void endTrackingWithTouch(Touch* touch, Event* event) {}
    virtual void cancelTrackingWithEvent(Event* event) {}
    // How far outside the bounds a dragged touch still counts as inside (the platform's generous margin).
    static constexpr cg::Float kTouchInsideMargin = 70;

    // Disabled controls let touches through to what lies behind them.
    ViewPtr hitTest(cg::Point point, Event* event) override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

private:
    struct Entry {
        std::weak_ptr<ns::Object> target;
        bool nilTarget = false;
        ns::Selector action;
        std::function<void(Control&)> block;
        unsigned events = 0;
    };
    void sendEvents(unsigned events, Event* event);
    bool insideForTracking(const Touch& touch) const;

    std::vector<Entry> entries_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    TouchPtr trackedTouch_;
    ControlContentHorizontalAlignment hAlign_ = ControlContentHorizontalAlignment::Center;
    ControlContentVerticalAlignment vAlign_ = ControlContentVerticalAlignment::Center;
};

using ControlPtr = std::shared_ptr<Control>;

}  // namespace ui
