#pragma once
// The mode of the eraser: strokes and single taps erase through the shared draw behaviour, a double
// tap empties the active layer as one undo step, a long press removes the touched region, and
// two-finger pans and pinches go to the shared pan mode. A single tap is taken only once the double
// tap has failed, so a double tap leaves no dot.

#include <memory>

#include "app/Classes/view/sketch/modes/sketch_editing_mode.h"

class SketchEditingDrawBehavior;
class SketchEditingFillBehavior;
class SketchEditingPanMode;

class SketchEditingEraseMode : public SketchEditingMode {
public:
    static constexpr double kLongPressDuration = 0.75;

    SketchEditingEraseMode(std::shared_ptr<SketchEditingDrawBehavior> drawer,
                           std::shared_ptr<SketchEditingFillBehavior> filler,
                           std::shared_ptr<SketchEditingPanMode> panner);

    void configureGestures(SketchEditingGestures& gestures) override;
    void handleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handleDoubleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePressGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handleStrokeGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;

private:
    std::shared_ptr<SketchEditingDrawBehavior> drawer_;
    std::shared_ptr<SketchEditingFillBehavior> filler_;
    std::shared_ptr<SketchEditingPanMode> panner_;
};
