#pragma once
// A pan recogniser that ignores sudden jumps: a movement of 20 points or more beyond the last accepted
// step (a palm or a second finger landing) adds nothing to the translation. It begins on the first
// movement and ends only when every touch it counted has lifted.

#include "platform/uikit/gesture_recognizer.h"

class PalmPanGestureRecognizer : public ui::GestureRecognizer {
public:
    static constexpr float kJumpDistance = 20;

    using ui::GestureRecognizer::GestureRecognizer;

    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    void reset() override;

    // The accumulated translation; the view is not consulted.
    cg::Point translationInView(const ui::View* view) const { return translation_; }
    unsigned numTouches() const { return numTouches_; }

private:
    cg::Point translation_{0, 0};
    unsigned numTouches_ = 0;
    float lastDistance_ = 0;
};
