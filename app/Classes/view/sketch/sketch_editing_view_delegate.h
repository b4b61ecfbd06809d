/*
 * Carries the editing view's events to the screen that owns it: edits on hidden layers, the start
 * and end of transforms and pan-zoom, eyedropper moves and brush display requests.
 */
#pragma once
// What the editing view and its modes tell the drawing screen.

#include "platform/graphics/geometry.h"

class SketchEditingView;

class SketchEditingViewDelegate {
public:
    virtual ~SketchEditingViewDelegate() = default;

    virtual void sketchViewDidBeginEditOnHiddenLayer(SketchEditingView& view) = 0;
    virtual void sketchViewWillBeginInteractiveTransform(SketchEditingView& view) = 0;
    virtual void sketchViewDidFinishInteractiveTransform(SketchEditingView& view) = 0;
    virtual void sketchViewWillBeginPanZoom(SketchEditingView& view) = 0;
    virtual void sketchViewDidEndPanZoom(SketchEditingView& view) = 0;

    virtual void beginMoveEyedropper(cg::Point point) = 0;
    virtual void continueMoveEyedropper(cg::Point point) = 0;
    virtual void endMoveEyedropper(cg::Point point) = 0;
    virtual void cancelMoveEyedropper() = 0;

    // `location` may be null.
    virtual void enableBrushHUD(bool enable, const cg::Point* location) = 0;
    // `location` is in the editing view's own coordinates. False also covers the case where no
    // display exists yet.
    virtual bool handleBrushHUDPanGesture(int state, cg::Point location) = 0;
};
