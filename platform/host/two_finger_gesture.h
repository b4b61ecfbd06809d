#pragma once
// Two fingers made up for a desktop without a touch screen: a trackpad's pinch and rotate and the wheel
// become two touches on a window, which the pan, pinch and rotation recognisers take like real fingers.
// The fingers start on either side of the gesture's centre (the pointer), kSpan points apart, or closer
// (down to 32 points, and up and down rather than across) where that is what keeps both on the view under
// the pointer; in a corner of that view their centre moves in as little as will do. Over a control no
// gesture begins. Panning moves both, zooming spreads them about the centre, rotating turns them about it
// (clockwise positive, y down). Main thread only.

#include <memory>

#include "platform/foundation/run_loop.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/touch.h"
#include "platform/uikit/window.h"

namespace host {

class TwoFingerGesture {
public:
    // The fingers' distance when a gesture begins.
    static constexpr double kSpan = 200;
    // A gesture without an end of its own (a mouse wheel) ends after this long without movement.
    static constexpr double kQuietEnd = 0.25;

    TwoFingerGesture() = default;
    ~TwoFingerGesture();
    TwoFingerGesture(const TwoFingerGesture&) = delete;
    TwoFingerGesture& operator=(const TwoFingerGesture&) = delete;

    // Puts both fingers down around a point of the screen, on the view a touch there would reach; false
    // when no view takes it, when it is (or is inside) a control, or when two fingers do not fit on it.
    // Does nothing while a gesture is under way.
    bool begin(const ui::ScreenPtr& screen, cg::Point centre);
    bool isActive() const { return fingers_.size() == 2; }
    // The fingers' centre in screen coordinates.
    cg::Point centre() const { return centre_; }

    void pan(cg::Point delta);
    void zoom(double factor);
    void rotate(double radians);
    // Lifts both fingers; cancelled makes it a cancelled touch sequence.
    void end(bool cancelled = false);
    // Ends the gesture once kQuietEnd seconds pass without another call of this.
    void endWhenQuiet();

private:
    void moved();
    void send();

    std::weak_ptr<ui::Window> window_;
    ui::TouchSet fingers_;
    cg::Point centre_;
    cg::Point half_;  // from the centre to the second finger
    std::shared_ptr<ns::Timer> quietTimer_;
};

}  // namespace host
