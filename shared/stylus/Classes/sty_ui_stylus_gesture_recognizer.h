#pragma once
// The base of the drawing screen's recognisers: it tells whether the gesture is being made with the
// pressure stylus and hands out the active stylus's pressure for it.

#include "platform/uikit/gesture_recognizer.h"
#include "shared/stylus/Classes/sty_stylus.h"

class STYUIStylusGestureRecognizer : public ui::GestureRecognizer {
public:
    using ui::GestureRecognizer::GestureRecognizer;

    // The active stylus's filtered pressure for a sample; 0 without an active stylus.
    virtual float getFilteredPressure(cg::Point point, float maxStrokeSize, bool isNewStroke, bool useFilter);

    bool isStylusGesture() const { return isStylusGesture_; }
    void setIsStylusGesture(bool value) { isStylusGesture_ = value; }

protected:
    static STYStylusPtr activeStylus();
    // Palm rejection is on and the active stylus can tell its own touches from the palm's.
    static bool isPalmMode();
    // Distance from a point to a touch's own location in this recogniser's view, truncated to whole points.
    int truncatedDistance(cg::Point from, const ui::TouchPtr& touch) const;

private:
    bool isStylusGesture_ = false;
};
