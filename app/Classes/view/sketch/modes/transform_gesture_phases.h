#pragma once
// The modes that move something with the fingers take a pan and a pinch in four phases each: these route
// a recognizer's state to the mode's begin, continue, end and cancel of that gesture.

#include "app/Classes/view/sketch/sketch_editing_gestures.h"
#include "app/Classes/view/sketch/sketch_editing_view.h"

template <class Mode>
void RoutePanPhases(Mode& mode, ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    if (!view) return;
    auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began: mode.beginPan(*view); break;
    case ui::GestureRecognizerState::Changed: mode.continuePan(*view, pan.translationInView(view.get())); break;
    case ui::GestureRecognizerState::Ended: mode.endPan(*view); break;
    case ui::GestureRecognizerState::Cancelled: mode.cancelPan(*view); break;
    default: break;
    }
}

template <class Mode>
void RoutePinchPhases(Mode& mode, ui::GestureRecognizer& recognizer, SketchEditingGestures& gestures) {
    auto view = gestures.view();
    if (!view) return;
    auto& pinch = static_cast<ui::PinchGestureRecognizer&>(recognizer);
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began: mode.beginScale(*view, pinch.locationInView(view.get())); break;
    case ui::GestureRecognizerState::Changed: mode.continueScale(*view, float(pinch.scale())); break;
    case ui::GestureRecognizerState::Ended: mode.endScale(*view); break;
    case ui::GestureRecognizerState::Cancelled: mode.cancelScale(*view); break;
    default: break;
    }
}
