#pragma once
// The drawing screen's single-tap recogniser. A tap is one touch, lifted within 0.75 s and without moving
// more than 10 points; with palm rejection only a tap made with the stylus (or with a touch the stylus's kit
// names as its own) counts. It keeps the highest stylus pressure seen during the tap.

#include "platform/foundation/observer_token.h"
#include "shared/stylus/Classes/sty_ui_stylus_gesture_recognizer.h"

class STYUIStylusTapGestureRecognizer : public STYUIStylusGestureRecognizer {
public:
    static constexpr double kMaximumTapDuration = 0.75;
    static constexpr int kMaximumMovement = 10;

    STYUIStylusTapGestureRecognizer();
    STYUIStylusTapGestureRecognizer(const ns::ObjectPtr& target, const ns::Selector& action);

    // 1.0 unless a pressure stylus is connected and active; then the tap's peak pressure.
    float getFilteredPressure(cg::Point point, float maxStrokeSize, bool isNewStroke, bool useFilter) override;
    // Where the tap began, in the given view; (0, 0) for none.
    cg::Point locationInView(const ui::View* view) const override;

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    void reset() override;

    void failGesture();
    void failGestureAfterDelay() { failGesture(); }

private:
    void setUp();
    void cancelDelayedFailure();
    void tipChanged();
    void pressureChanged();

    cg::Point startPoint_;
    bool gestureInProgress_ = false;
    float pressure_ = 0;
    ns::ObserverToken tipObservation_;
    ns::ObserverToken pressureObservation_;
};
