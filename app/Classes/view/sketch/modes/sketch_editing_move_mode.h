#pragma once
// The mode of the "move" tool: a drag of one or more fingers moves the active layer's content, and two
// fingers scale or rotate it about where they began while moving it. The gestures become the layer
// transform commands: one begin, a continue per change describing the whole transform so far, one end.
// A transform left beyond the commands' limits settles at them with an animated update, and its end
// follows on the next pass of the run loop.

#include "app/Classes/view/sketch/modes/sketch_editing_mode.h"
#include "platform/graphics/geometry.h"

class SketchEditingView;

class SketchEditingMoveMode : public SketchEditingMode {
public:
    SketchEditingMoveMode();

    void configureGestures(SketchEditingGestures& gestures) override;
    void handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handleRotateGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;

    void beginPan(SketchEditingView& view);
    void continuePan(SketchEditingView& view, cg::Point translation);
    void endPan(SketchEditingView& view);
    void cancelPan(SketchEditingView& view);
    void beginScale(SketchEditingView& view, cg::Point center);
    void continueScale(SketchEditingView& view, float scale);
    void endScale(SketchEditingView& view);
    void cancelScale(SketchEditingView& view);
    void beginRotate(SketchEditingView& view, cg::Point center);
    void continueRotate(SketchEditingView& view, float angle);
    void endRotate(SketchEditingView& view);
    void cancelRotate(SketchEditingView& view);

    void beginTransforming(SketchEditingView& view);
    void continueTransforming(SketchEditingView& view);
    void endTransforming(SketchEditingView& view);
    // Ends the layer transform.
    void finalizeTransforming();

    bool transformState() const { return transformState_; }
    bool bouncing() const { return bouncing_; }

private:
    bool anyGesture() const { return panning_ || scaling_ || rotating_; }
    void beginTwoFingerGesture(SketchEditingView& view, cg::Point center, bool& flag);
    // Sends the transform so far to the layer; true when a limit held it.
    bool sendTransform(SketchEditingView& view, bool bounce);

    bool transformState_ = false;
    bool panning_ = false;
    bool scaling_ = false;
    bool rotating_ = false;
    cg::Point currentPan_{0, 0};
    float currentScale_ = 1;
    float currentAngle_ = 0;
    cg::Point initialCenter_{0, 0};
    cg::Point currentCenter_{0, 0};
    bool bouncing_ = false;
};
