#pragma once
// The mode of the "eyedropper" tool: a one-finger drag or a press moves the loupe over the drawing, a tap
// samples at once, and two fingers pan and pinch the view through the shared pan mode. During a
// one-finger drag the pinch is off and the pan takes no second finger, so the gesture stays a loupe move
// to its end. The moves go to the editing view's delegate, which hosts the loupe.

#include <memory>

#include "app/Classes/view/sketch/modes/sketch_editing_mode.h"

class SketchEditingEyedropperMode : public SketchEditingMode {
public:
    static constexpr double kMinimumPressDuration = 0.1;

    explicit SketchEditingEyedropperMode(SketchEditingModePtr panner) : panner_(std::move(panner)) {}

    // Fills the editing view's eyedropper slot with this mode.
    static void install();

    void configureGestures(SketchEditingGestures& gestures) override;
    void handleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePressGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;

    bool oneFingerPan() const { return oneFingerPan_; }

private:
    SketchEditingModePtr panner_;
    bool oneFingerPan_ = false;
};
