#pragma once
// The mode that moves and zooms the view of the page: a drag pans, a pinch zooms about where it began,
// a double tap resets the view. It is also the one shared panner that every other mode hands the pans
// and pinches it does not use. It never writes the view's transform: it stores the page's view
// transform, in world terms, through the view transform commands, and keeps the zoom between the
// smallest that fits the drawing and 64, with the view's centre on the drawing.

#include "app/Classes/view/sketch/modes/sketch_editing_mode.h"
#include "platform/graphics/affine_transform.h"

class SketchEditingView;

class SketchEditingPanMode : public SketchEditingMode {
public:
    static constexpr float kMaximumZoom = 64;
    static constexpr float kMinimumZoomInset = 40;

    SketchEditingPanMode() = default;

    void configureGestures(SketchEditingGestures& gestures) override;
    void handleDoubleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;

    void beginPan(SketchEditingView& view);
    void continuePan(SketchEditingView& view, cg::Point translation);
    void endPan(SketchEditingView& view);
    void cancelPan(SketchEditingView& view);
    void beginScale(SketchEditingView& view, cg::Point center);
    void continueScale(SketchEditingView& view, float scale);
    void endScale(SketchEditingView& view);
    void cancelScale(SketchEditingView& view);

    void beginTransforming(SketchEditingView& view);
    void continueTransforming(SketchEditingView& view);
    void endTransforming(SketchEditingView& view);

    // The reciprocal of the whole number of drawings' sizes that fit the view less the inset on each
    // side; computed once and kept.
    float minimumZoomFactor(SketchEditingView& view);

    bool transformState() const { return transformState_; }
    bool panning() const { return panning_; }
    bool scaling() const { return scaling_; }
    float currentScale() const { return currentScale_; }
    cg::Point currentPan() const { return currentPan_; }
    const cg::AffineTransform& initialTransform() const { return initialTransform_; }

private:
    float minZoomFactor_ = -1;
    bool transformState_ = false;
    cg::AffineTransform initialTransform_;
    bool panning_ = false;
    bool scaling_ = false;
    cg::Point currentPan_{0, 0};
    float currentScale_ = 1;
    cg::Point initialCenter_{0, 0};
    cg::Point currentCenter_{0, 0};
};
