#pragma once
// Gesture recognisers with the platform's state machine and arbitration. A recogniser sees the touches of
// its view (and of the view's subviews) before the view does. Subclasses override the touch methods and
// reset(), and move the state with setState; the arbitration decides whether a requested change happens:
//
// - possible → began/recognized asks gestureRecognizerShouldBegin (and the delegate's shouldBegin) first;
//   it waits while a recogniser it requires to fail is still possible, and fails when that one recognises;
// - a recogniser that begins or recognises makes every other recogniser on the same touches fail unless
//   the two may recognise simultaneously (either delegate says so), and one that tries to begin while a
//   rival already began fails;
// - with cancelsTouchesInView the views get touchesCancelled for the recogniser's touches once it begins;
//   delaysTouchesBegan holds touchesBegan back from the views while the recogniser is possible, and
//   delaysTouchesEnded (on by default) holds back touchesEnded;
// - disabling a recogniser cancels a gesture in progress (or fails a possible one) and resets it;
// - a recogniser that ended, was cancelled or failed is reset after the event and gets no more touches of
//   that sequence.

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"
#include "platform/uikit/touch.h"

namespace ui {

class View;
class GestureRecognizer;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };
constexpr GestureRecognizerState GestureRecognizerStateRecognized = GestureRecognizerState::Ended;
// A continuous gesture is under way from its beginning until it ends, is cancelled or fails.
constexpr bool gestureRunning(GestureRecognizerState s) {
    return s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed;
}

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                                    GestureRecognizer&) {
        return false;
    }
};

class GestureRecognizer : public ns::Object {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer();
    // The target is held weakly and gets `action` with the recogniser as its argument.
    GestureRecognizer(const ns::ObjectPtr& target, const ns::Selector& action);
    ~GestureRecognizer() override;

    void addTarget(const ns::ObjectPtr& target, const ns::Selector& action);
    void removeTarget(const ns::ObjectPtr& target, const ns::Selector& action);
    // A block action; the returned number removes it.
    int addAction(Action action);
    void removeAction(int id);

    GestureRecognizerState state() const { return state_; }
    // Asks for a state change; the arbitration carries it out (at once, later, or turns it into a failure).
    void setState(GestureRecognizerState state);

    std::shared_ptr<View> view() const;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool b) { cancelsTouchesInView_ = b; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool b) { delaysTouchesBegan_ = b; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool b) { delaysTouchesEnded_ = b; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

    // This recogniser begins only after `other` failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The centroid of the touches being tracked, in a view (null: the window).
    virtual cg::Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }
    cg::Point locationOfTouch(std::size_t index, const View* view) const;
    const TouchSet& touches() const { return touches_; }
    // Stops delivering a touch to this recogniser.
    void ignoreTouch(const TouchPtr& touch, Event* event);

    // Overridden by subclasses.
    virtual void touchesBegan(const TouchSet& touches, Event* event) {}
    virtual void touchesMoved(const TouchSet& touches, Event* event) {}
    virtual void touchesEnded(const TouchSet& touches, Event* event) {}
    virtual void touchesCancelled(const TouchSet& touches, Event* event) {}
    virtual void reset() {}
    virtual bool canPreventGestureRecognizer(const GestureRecognizer& preventedGestureRecognizer) const { return true; }
    virtual bool canBePreventedByGestureRecognizer(const GestureRecognizer& preventingGestureRecognizer) const {
        return true;
    }
    virtual bool shouldRequireFailureOfGestureRecognizer(const GestureRecognizer& other) const { return false; }
    virtual bool shouldBeRequiredToFailByGestureRecognizer(const GestureRecognizer& other) const { return false; }
    virtual bool gestureRecognizerShouldBegin() { return true; }

    // Used by views and the window's touch routing.
    void setViewForRecognizer(View* view);
    struct Internals;
    Internals& internals() { return *internals_; }

private:
    friend class GestureArbiter;
    void sendActions();

    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    View* view_ = nullptr;  // the view owns the recogniser; it clears this when it goes
    std::weak_ptr<View> weakView_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    TouchSet touches_;
    std::unique_ptr<Internals> internals_;
};

using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

// Runs the arbitration between recognisers and routes touches to recognisers and views. Main thread. The
// windows call it; tests rarely need it directly.
class GestureArbiter {
public:
    static GestureArbiter& shared();
    // Delivers one touch event: recognisers first, then the hit views (as the delays allow).
    void deliver(const TouchSet& changed, Event& event);
    // Applies requested state changes until nothing moves; then lets held-back view touches through.
    void settle();
    // Forgets everything (tests).
    void reset();

private:
    friend class GestureRecognizer;
    void request(GestureRecognizer& r);
    void applyRequest(GestureRecognizer& r, bool& progressed);
    void commit(GestureRecognizer& r, GestureRecognizerState s);
    bool simultaneous(GestureRecognizer& a, GestureRecognizer& b);
    void cancelTouchesInViews(GestureRecognizer& r);
    void flushViews();
    void detach(GestureRecognizer& r);
    void deliverToView(const TouchPtr& t, TouchPhase phase, Event* event);

    std::vector<std::weak_ptr<GestureRecognizer>> active_;
    std::vector<TouchPtr> liveTouches_;
    Event* currentEvent_ = nullptr;
    bool settling_ = false;
    bool delivering_ = false;
};

}  // namespace ui
