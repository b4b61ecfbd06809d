#pragma once
// The nine recognisers of the editing view and the current editing mode. Every recognised gesture goes
// to the mode, which decides which recognisers are enabled. A pinch and a rotation made together are
// arbitrated here: until one of them passes its threshold (5 % of scale, 2 degrees) the mode sees only
// their began and end states, and the first to pass it cancels the other. Only the pan, pinch and
// rotation recognisers run together. Main thread only.

#include <memory>

#include "app/Classes/view/sketch/modes/sketch_editing_mode.h"
#include "platform/foundation/object.h"
#include "platform/uikit/gesture_recognizers.h"
#include "shared/stylus/Classes/sty_ui_stylus_stroke_gesture_recognizer.h"
#include "shared/stylus/Classes/sty_ui_stylus_tap_gesture_recognizer.h"

class SketchEditingView;

class SketchEditingGestures : public ns::Object, public ui::GestureRecognizerDelegate {
public:
    static constexpr double kPinchThreshold = 0.05;
    static constexpr double kRotationThreshold = 0.03490658503988659;  // 2 degrees

    // Creates the recognisers and adds them to the view; the view is held weakly.
    static std::shared_ptr<SketchEditingGestures> initForView(const std::shared_ptr<SketchEditingView>& view);
    SketchEditingGestures() = default;

    // Disables every recogniser, stores the mode and lets it configure the ones it needs.
    void setCurrentMode(const SketchEditingModePtr& mode);

    std::shared_ptr<SketchEditingView> view() const { return view_.lock(); }
    void setView(const std::shared_ptr<SketchEditingView>& view) { view_ = view; }
    const SketchEditingModePtr& mode() const { return mode_; }
    void setMode(const SketchEditingModePtr& mode) { mode_ = mode; }

    const std::shared_ptr<STYUIStylusTapGestureRecognizer>& tapGesture() const { return tapGesture_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& doubleTapGesture() const { return doubleTapGesture_; }
    const std::shared_ptr<STYUIStylusTapGestureRecognizer>& tapAfterNoDoubleTapGesture() const {
        return tapAfterNoDoubleTapGesture_;
    }
    const std::shared_ptr<ui::TapGestureRecognizer>& twoFingerTapGesture() const { return twoFingerTapGesture_; }
    const std::shared_ptr<ui::LongPressGestureRecognizer>& pressGesture() const { return pressGesture_; }
    const std::shared_ptr<STYUIStylusStrokeGestureRecognizer>& strokeGesture() const { return strokeGesture_; }
    const std::shared_ptr<ui::PanGestureRecognizer>& panGesture() const { return panGesture_; }
    const std::shared_ptr<ui::PinchGestureRecognizer>& pinchGesture() const { return pinchGesture_; }
    const std::shared_ptr<ui::RotationGestureRecognizer>& rotateGesture() const { return rotateGesture_; }

    // The recognisers' actions.
    void handleTapGesture(ui::GestureRecognizer& recognizer);
    void handleDoubleTapGesture(ui::GestureRecognizer& recognizer);
    void handleTwoFingerTapGesture(ui::GestureRecognizer& recognizer);
    void handlePressGesture(ui::GestureRecognizer& recognizer);
    void handleStrokeGesture(ui::GestureRecognizer& recognizer);
    void handlePanGesture(ui::GestureRecognizer& recognizer);
    void handlePinchGesture(ui::GestureRecognizer& recognizer);
    void handleRotateGesture(ui::GestureRecognizer& recognizer);

    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer& a,
                                                                            ui::GestureRecognizer& b) override;

private:
    template <class Recognizer>
    std::shared_ptr<Recognizer> add(const std::shared_ptr<SketchEditingView>& view,
                                    void (SketchEditingGestures::*action)(ui::GestureRecognizer&), bool delegated);
    bool isTransformRecognizer(const ui::GestureRecognizer& r) const;
    // A two-finger recogniser's action: `value` is how far it has gone from its neutral value.
    void arbitrate(ui::GestureRecognizer& recognizer, bool& recognized, ui::GestureRecognizer& other, double value,
                   double threshold, void (SketchEditingMode::*handler)(ui::GestureRecognizer&, SketchEditingGestures&));

    bool pinchRecognized_ = false;
    bool rotateRecognized_ = false;
    std::weak_ptr<SketchEditingView> view_;
    SketchEditingModePtr mode_;
    std::shared_ptr<STYUIStylusTapGestureRecognizer> tapGesture_;
    std::shared_ptr<ui::TapGestureRecognizer> doubleTapGesture_;
    std::shared_ptr<STYUIStylusTapGestureRecognizer> tapAfterNoDoubleTapGesture_;
    std::shared_ptr<ui::TapGestureRecognizer> twoFingerTapGesture_;
    std::shared_ptr<ui::LongPressGestureRecognizer> pressGesture_;
    std::shared_ptr<STYUIStylusStrokeGestureRecognizer> strokeGesture_;
    std::shared_ptr<ui::PanGestureRecognizer> panGesture_;
    std::shared_ptr<ui::PinchGestureRecognizer> pinchGesture_;
    std::shared_ptr<ui::RotationGestureRecognizer> rotateGesture_;
};
