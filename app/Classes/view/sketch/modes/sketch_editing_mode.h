#pragma once
// One way of editing the page: the editing view's gestures hand every recognised gesture to the current
// mode, which also chooses which recognisers are enabled and how they are tuned. Every handler of the base
// does nothing, so a mode overrides only what it uses and the base itself ignores every gesture.

#include <memory>

#include "platform/foundation/object.h"
#include "platform/uikit/gesture_recognizer.h"

class SketchEditingGestures;

class SketchEditingMode : public ns::Object {
public:
    ~SketchEditingMode() override = default;

    // Enables and tunes the recognisers the mode needs; all of them are disabled before this is called.
    virtual void configureGestures(SketchEditingGestures& gestures) {}

    // One handler per recogniser kind, called in every state; the mode reads state and location from the
    // recogniser and the editing view from the gestures object.
    virtual void handleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {}
    virtual void handleDoubleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {}
    virtual void handleTwoFingerTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {}
    virtual void handlePressGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {}
    virtual void handleStrokeGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {}
    virtual void handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {}
    virtual void handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {}
    virtual void handleRotateGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {}

    // The active stylus can tell its own touches from the palm's and palm rejection is on.
    bool isPalmRejectionMode() const;
};

using SketchEditingModePtr = std::shared_ptr<SketchEditingMode>;
