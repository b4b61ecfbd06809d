#pragma once
// The mode of the paint bucket: a tap fills the touched region; two-finger pans and pinches go to the
// shared pan mode, with or without palm rejection.

#include <memory>

#include "app/Classes/view/sketch/modes/sketch_editing_mode.h"

class SketchEditingFillBehavior;
class SketchEditingPanMode;

class SketchEditingBucketMode : public SketchEditingMode {
public:
    SketchEditingBucketMode(std::shared_ptr<SketchEditingFillBehavior> filler,
                            std::shared_ptr<SketchEditingPanMode> panner);

    void configureGestures(SketchEditingGestures& gestures) override;
    void handleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;

private:
    std::shared_ptr<SketchEditingFillBehavior> filler_;
    std::shared_ptr<SketchEditingPanMode> panner_;
};
