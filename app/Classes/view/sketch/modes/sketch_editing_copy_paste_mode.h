#pragma once
// The mode of the "copyPaste" tool (and of a held stylus button): a long press copies the active layer
// to the shared clipboard, a tap pastes the newest copy centred on the tapped point, and a paste that
// answers no shows the error panel over the drawing for a moment. Two-finger pans and pinches move and
// zoom the view through the shared pan mode.

#include <memory>

#include "app/Classes/view/sketch/modes/sketch_editing_mode.h"

class SketchEditingCopyPasteMode : public SketchEditingMode {
public:
    static constexpr double kMinimumPressDuration = 0.4;
    static constexpr double kErrorPanelStandSeconds = 1.0;
    static constexpr double kErrorPanelFadeSeconds = 0.3;

    explicit SketchEditingCopyPasteMode(SketchEditingModePtr panner) : panner_(std::move(panner)) {}

    // Fills the editing view's copy/paste slot with this mode.
    static void install();

    void configureGestures(SketchEditingGestures& gestures) override;
    void handleTapGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePressGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePanGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;
    void handlePinchGesture(ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) override;

private:
    SketchEditingModePtr panner_;
};
