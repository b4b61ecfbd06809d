#pragma once
// The responder chain: a view, then its view controller when it has one, its superview ... the window and the
// application. Touch methods that a responder does not handle pass the touches to the next responder.

#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/uikit/touch.h"

namespace ui {

class Responder : public ns::Object {
public:
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(const TouchSet& touches, Event* event);
    virtual void touchesMoved(const TouchSet& touches, Event* event);
    virtual void touchesEnded(const TouchSet& touches, Event* event);
    virtual void touchesCancelled(const TouchSet& touches, Event* event);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // One first responder for the whole application (the key window's).
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<Responder> currentFirstResponder();

    // A modal overlay (an alert in its own window) takes the keys while it shows without taking the first
    // responder's place: a field being edited under it is not asked to end editing, and gets the keys back
    // when the overlay goes. The latest overlay still alive takes them.
    static void beginTakingKeys(const std::shared_ptr<Responder>& overlay);
    static void endTakingKeys(const Responder& overlay);
    // Who gets the keys: the latest overlay taking them, else the first responder.
    static std::shared_ptr<Responder> keyResponder();

    // The name assistive tools and user-interface tests find the element by; empty unless set.
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

private:
    std::string accessibilityLabel_;
};

using ResponderPtr = std::shared_ptr<Responder>;

}  // namespace ui
