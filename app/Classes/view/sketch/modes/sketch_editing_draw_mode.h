#pragma once
// The mode of the brush tools. One finger draws strokes with the stylus layer's pressure, a tap draws
// a dot, a long press fills the touched region in the brush's colour, and two-finger pans and pinches
// go to the shared pan mode. With a stylus that tells its tip from a finger, a finger (a "magic
// finger") erases instead, a finger tap undoes, a two-finger tap redoes and a finger long press
// opens the brush display.

#include <memory>
#include <string>

#include "app/Classes/view/sketch/modes/sketch_editing_mode.h"

class SketchEditingDrawBehavior;
class SketchEditingFillBehavior;
class SketchEditingPanMode;

class SketchEditingDrawMode : public SketchEditingMode {
public:
    static constexpr double kLongPressDuration = 0.75;

    SketchEditingDrawMode(std::shared_ptr<SketchEditingDrawBehavior> drawer,
                          std::shared_ptr<SketchEditingFillBehavior> filler, std::shared_ptr<SketchEditingPanMode> panner);

    void configureGestures(SketchEditingGestures& gestures) override;
    void handleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handleTwoFingerTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePressGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handleStrokeGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;

    // The active stylus tells its tip from a finger and its tip is not pressed.
    bool isMagicFinger() const;
    // Whether a long press may fill: with a pressure stylus in palm-rejection mode, only while its tip
    // is pressed.
    bool shouldGestureFill() const;

    const std::string& strokeTool() const { return strokeTool_; }
    bool didBeginLongPress() const { return didBeginLongPress_; }

private:
    std::shared_ptr<SketchEditingDrawBehavior> drawer_;
    std::shared_ptr<SketchEditingFillBehavior> filler_;
    std::shared_ptr<SketchEditingPanMode> panner_;
    bool didBeginLongPress_ = false;
    std::string strokeTool_;
    int strokeChangedCounter_ = 0;
};
