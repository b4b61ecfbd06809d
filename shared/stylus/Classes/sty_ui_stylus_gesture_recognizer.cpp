/*
 * Looks the active stylus up in the shared manager on each call instead of keeping it, so a change
 * of stylus takes effect at the next call. The pressure and the palm check both start from that
 * lookup.
 */
#include "shared/stylus/Classes/sty_ui_stylus_gesture_recognizer.h"

#include <cmath>

#include "platform/uikit/view.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

float STYUIStylusGestureRecognizer::getFilteredPressure(cg::Point point, float maxStrokeSize, bool isNewStroke,
                                                        bool useFilter) {
    auto stylus = activeStylus();
    return stylus ? stylus->getFilteredPressure(point, maxStrokeSize, isNewStroke, useFilter) : 0.0f;
}

STYStylusPtr STYUIStylusGestureRecognizer::activeStylus() { return STYStylusManager::instance()->activeStylus(); }

bool STYUIStylusGestureRecognizer::isPalmMode() {
    auto stylus = activeStylus();
    return STYStylusManager::instance()->isPalmRejectionOn() && stylus && stylus->supportsPalmRejection();
}

int STYUIStylusGestureRecognizer::truncatedDistance(cg::Point from, const ui::TouchPtr& touch) const {
    const cg::Point to = touch->locationInView(view().get());
    // The cast drops the fraction: a move of (6, 9) is about 10.8 points and gives 10.
    return static_cast<int>(std::hypot(to.x - from.x, to.y - from.y));
}
