#pragma once
// What actually draws for the draw and erase modes: it picks the layer a stroke goes to, reads each
// sample's pressure from the stylus layer, converts view points to drawing coordinates and sends the
// stroke commands. A sample whose pressure is not yet known postpones the stroke's begin to the first
// sample that has one, or to the end, where it draws with pressure 1. Main thread only.

#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"

class SketchEditingView;
class STYUIStylusGestureRecognizer;
class STYUIStylusStrokeGestureRecognizer;

class SketchEditingDrawBehavior : public ns::Object {
public:
    // Strokes drawn with a connected pressure stylus before the stylus counts as in use.
    static constexpr int kStylusInUseStrokes = 30;

    static std::shared_ptr<SketchEditingDrawBehavior> initForView(SketchEditingView& view);
    SketchEditingDrawBehavior() = default;

    // Points are in the view's coordinates; `p0` is where the stroke's first touch came down.
    void beginStroke(cg::Point point, const std::string& tool, STYUIStylusGestureRecognizer& gesture);
    void continueStroke(cg::Point point, cg::Point p0, const std::string& tool, STYUIStylusGestureRecognizer& gesture);
    void endStroke(cg::Point point, cg::Point p0, const std::string& tool, STYUIStylusGestureRecognizer& gesture);
    void cancelStroke();
    // One state of a stroke gesture, at its location in the view: began begins at the first touch point
    // and continues to the location, changed continues (after starting again at the first touch point
    // when `restart`), ended ends, cancelled cancels.
    void followStroke(STYUIStylusStrokeGestureRecognizer& stroke, cg::Point location, const std::string& tool,
                      bool restart);

    // The active brush's velocity settings and the stylus filter level, to the stylus manager.
    void updateStylusSettings();
    // Not a number while the stylus layer has no pressure for the sample.
    float getPressureFromStylus(cg::Point point, bool isNewStroke, STYUIStylusGestureRecognizer& gesture);

    bool didBeginStroke() const { return didBeginStroke_; }
    // New strokes drawn with a connected pressure stylus in this process run.
    static int strokeCount();
    static void resetStrokeCountForTesting();

private:
    // Drawing units per view point.
    float inputScale(SketchEditingView& view) const;
    void sendBegin(SketchEditingView& view, cg::Point p0, float pressure, const std::string& tool);

    std::weak_ptr<SketchEditingView> view_;
    bool didBeginStroke_ = false;
};
