/*
 * Builds the editing view's recognisers and passes what they report to the current mode. Each
 * recogniser's action lands in a handle method here, which forwards it through dispatch to the
 * mode's method of the same name; pinch and rotation first go through arbitrate, which may hold
 * back their changes. initForView has to run before setCurrentMode, which uses the recognisers
 * without checking them. After that, switching modes means turning every recogniser off and
 * letting the new mode turn on its own.
 */
#include "app/Classes/view/sketch/sketch_editing_gestures.h"

#include <cmath>

#include "app/Classes/view/sketch/sketch_editing_view.h"

template <class Recognizer>
std::shared_ptr<Recognizer> SketchEditingGestures::add(const std::shared_ptr<SketchEditingView>& view,
                                                       void (SketchEditingGestures::*action)(ui::GestureRecognizer&),
                                                       bool delegated) {
    auto recognizer = std::make_shared<Recognizer>();
    // This object owns the recogniser and the recogniser owns the action, so a strong pointer in
    // the action would form a cycle and neither would be freed.
    std::weak_ptr<SketchEditingGestures> weak = std::static_pointer_cast<SketchEditingGestures>(shared_from_this());
    recognizer->addAction([weak, action](ui::GestureRecognizer& r) {
        if (auto self = weak.lock()) ((*self).*action)(r);
    });
    if (delegated) {
        recognizer->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(
            std::static_pointer_cast<SketchEditingGestures>(shared_from_this())));
    }
    view->addGestureRecognizer(recognizer);
    return recognizer;
}

std::shared_ptr<SketchEditingGestures> SketchEditingGestures::initForView(const std::shared_ptr<SketchEditingView>& view) {
    // The object must already be owned by a shared_ptr here, because add calls shared_from_this.
    auto g = std::make_shared<SketchEditingGestures>();
    g->view_ = view;
    g->tapGesture_ = g->add<STYUIStylusTapGestureRecognizer>(view, &SketchEditingGestures::handleTapGesture, false);
    g->doubleTapGesture_ = g->add<ui::TapGestureRecognizer>(view, &SketchEditingGestures::handleDoubleTapGesture, false);
    g->doubleTapGesture_->setNumberOfTapsRequired(2);
    g->tapAfterNoDoubleTapGesture_ =
        g->add<STYUIStylusTapGestureRecognizer>(view, &SketchEditingGestures::handleTapGesture, false);
    // This tap reports only once a double tap is ruled out, while tapGesture_ has no such wait.
    // Both lead to handleTapGesture, so a mode chooses between them by which one it enables.
    g->tapAfterNoDoubleTapGesture_->requireGestureRecognizerToFail(g->doubleTapGesture_);
    g->twoFingerTapGesture_ =
        g->add<ui::TapGestureRecognizer>(view, &SketchEditingGestures::handleTwoFingerTapGesture, false);
    g->twoFingerTapGesture_->setNumberOfTouchesRequired(2);
    g->pressGesture_ = g->add<ui::LongPressGestureRecognizer>(view, &SketchEditingGestures::handlePressGesture, false);
    g->strokeGesture_ =
        g->add<STYUIStylusStrokeGestureRecognizer>(view, &SketchEditingGestures::handleStrokeGesture, true);
    g->panGesture_ = g->add<ui::PanGestureRecognizer>(view, &SketchEditingGestures::handlePanGesture, true);
    g->pinchGesture_ = g->add<ui::PinchGestureRecognizer>(view, &SketchEditingGestures::handlePinchGesture, true);
    g->rotateGesture_ = g->add<ui::RotationGestureRecognizer>(view, &SketchEditingGestures::handleRotateGesture, true);
    return g;
}

// The recognisers go off while mode_ still holds the old mode, so a cancel sent during the switch
// reaches the mode that saw the gesture begin. With a null mode they all stay off.
void SketchEditingGestures::setCurrentMode(const SketchEditingModePtr& mode) {
    tapGesture_->setEnabled(false);
    doubleTapGesture_->setEnabled(false);
    tapAfterNoDoubleTapGesture_->setEnabled(false);
    pressGesture_->setEnabled(false);
    strokeGesture_->setEnabled(false);
    panGesture_->setEnabled(false);
    pinchGesture_->setEnabled(false);
    rotateGesture_->setEnabled(false);
    twoFingerTapGesture_->setEnabled(false);
    mode_ = mode;
    if (mode_) mode_->configureGestures(*this);
}

namespace {

// The mode may be replaced while it handles a gesture; it stays alive for the call.
template <class Handler>
void dispatch(const SketchEditingModePtr& current, Handler handler, ui::GestureRecognizer& r,
              SketchEditingGestures& g) {
    // Without a mode the gesture is dropped.
    if (SketchEditingModePtr mode = current) ((*mode).*handler)(r, g);
}

}  // namespace

void SketchEditingGestures::handleTapGesture(ui::GestureRecognizer& r) {
    dispatch(mode_, &SketchEditingMode::handleTapGesture, r, *this);
}
void SketchEditingGestures::handleDoubleTapGesture(ui::GestureRecognizer& r) {
    dispatch(mode_, &SketchEditingMode::handleDoubleTapGesture, r, *this);
}
void SketchEditingGestures::handleTwoFingerTapGesture(ui::GestureRecognizer& r) {
    dispatch(mode_, &SketchEditingMode::handleTwoFingerTapGesture, r, *this);
}
void SketchEditingGestures::handlePressGesture(ui::GestureRecognizer& r) {
    dispatch(mode_, &SketchEditingMode::handlePressGesture, r, *this);
}
void SketchEditingGestures::handleStrokeGesture(ui::GestureRecognizer& r) {
    dispatch(mode_, &SketchEditingMode::handleStrokeGesture, r, *this);
}
void SketchEditingGestures::handlePanGesture(ui::GestureRecognizer& r) {
    dispatch(mode_, &SketchEditingMode::handlePanGesture, r, *this);
}

// Lets one of two competing recognisers win. Changes are held back until the value passes the
// threshold in either direction; end and cancel states are forwarded regardless, so a mode must
// cope with a begin followed by an end with no change between.
void SketchEditingGestures::arbitrate(ui::GestureRecognizer& r, bool& recognized, ui::GestureRecognizer& other,
                                      double value, double threshold,
                                      void (SketchEditingMode::*handler)(ui::GestureRecognizer&,
                                                                         SketchEditingGestures&)) {
    switch (r.state()) {
    case ui::GestureRecognizerState::Began:
        // With the other recogniser disabled there is no contest, so changes flow from the start,
        // however small.
        recognized = !other.isEnabled();
        dispatch(mode_, handler, r, *this);
        break;
    case ui::GestureRecognizerState::Changed:
        if (!recognized && std::fabs(value) > threshold) {
            recognized = true;
            if (other.isEnabled()) {
                // Taking the other recogniser out of the gesture cancels it.
                other.setEnabled(false);
                other.setEnabled(true);
            }
        }
        // Once recognised, changes keep flowing even if the value falls back under the threshold;
        // the flag is set afresh at the next Began.
        if (recognized) dispatch(mode_, handler, r, *this);
        break;
    default: dispatch(mode_, handler, r, *this); break;
    }
}

void SketchEditingGestures::handlePinchGesture(ui::GestureRecognizer& r) {
    const double scale = static_cast<ui::PinchGestureRecognizer&>(r).scale();
    // The neutral scale is 1, so the distance from it is compared: 1.04 gives 0.04 and is held
    // back, while 1.06 and 0.94 both give 0.06 and pass 0.05.
    arbitrate(r, pinchRecognized_, *rotateGesture_, 1.0 - scale, kPinchThreshold,
              &SketchEditingMode::handlePinchGesture);
}

void SketchEditingGestures::handleRotateGesture(ui::GestureRecognizer& r) {
    const double rotation = static_cast<ui::RotationGestureRecognizer&>(r).rotation();
    // Rotation is neutral at 0 and is measured in radians, so it needs no offset.
    arbitrate(r, rotateRecognized_, *pinchGesture_, rotation, kRotationThreshold,
              &SketchEditingMode::handleRotateGesture);
}

bool SketchEditingGestures::isTransformRecognizer(const ui::GestureRecognizer& r) const {
    return &r == panGesture_.get() || &r == pinchGesture_.get() || &r == rotateGesture_.get();
}

bool SketchEditingGestures::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    ui::GestureRecognizer& a, ui::GestureRecognizer& b) {
    // The stroke recogniser has this delegate too, but it is not a transform recogniser, so
    // pairing it with a pan, pinch or rotation gives false.
    return isTransformRecognizer(a) && isTransformRecognizer(b);
}
