#pragma once
// The drawing screen's stroke recogniser. It follows one touch among all the touches on its view: with
// palm rejection, the touch the stylus kit names as the stylus's (switching when the kit changes its mind,
// counted in strokeChangedCounter); otherwise the only touch, once it has moved 11 points. Every touch is
// also forwarded to the active stylus.

#include <cstdint>
#include <vector>

#include "platform/foundation/observer_token.h"
#include "shared/stylus/Classes/sty_ui_stylus_gesture_recognizer.h"

class STYUIStylusStrokeGestureRecognizer : public STYUIStylusGestureRecognizer {
public:
    // Movement, in whole points, a lone finger needs before it is a stroke.
    static constexpr int kStrokeThreshold = 10;

    STYUIStylusStrokeGestureRecognizer();
    STYUIStylusStrokeGestureRecognizer(const ns::ObjectPtr& target, const ns::Selector& action);

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    void reset() override;
    // While a touch is followed: the stylus's location of it.
    cg::Point locationInView(const ui::View* view) const override;

    cg::Point strokeFirstTouchPoint() const { return strokeFirstTouchPoint_; }
    int strokeChangedCounter() const { return strokeChangedCounter_; }
    const ui::TouchPtr& strokeTouch() const { return strokeTouch_; }
    // Touches on the view that have not ended.
    std::size_t trackedTouchCount() const { return gestureTouches_.size(); }

private:
    // A touch on the view, by the touch's own identifier: an ended touch's key never names a newer one.
    struct TrackedTouch {
        std::uint64_t identifier;
        std::weak_ptr<ui::Touch> touch;
        cg::Point start;
    };

    void observeStylus();
    void touchesEndedOrCancelled(const ui::TouchSet& touches, ui::Event* event, ui::GestureRecognizerState endState);
    ui::TouchPtr newStrokeTouch(const ui::TouchSet& moved) const;
    const TrackedTouch* tracked(const ui::TouchPtr& touch) const;
    void follow(const ui::TouchPtr& touch);
    void updateStylusFlag();
    void touchTypeChanged();
    bool isRunning() const;

    cg::Point strokeFirstTouchPoint_;
    int strokeChangedCounter_ = 0;
    ui::TouchPtr strokeTouch_;
    std::vector<TrackedTouch> gestureTouches_;  // in the order the touches began
    ns::ObserverToken touchTypeObservation_;
    ns::ObserverToken tipObservation_;
};
