#pragma once
// A transition animates a change of a layer's whole appearance rather than of one property: what the layer
// showed when the transition was added goes away while its live content arrives, by a cross dissolve (fade),
// by pushing the old out (push), by sliding in over it (moveIn) or by sliding the old away (reveal). The
// compositor keeps the picture of what was on screen and lays the two down frame by frame.

#include <memory>
#include <string>

#include "platform/graphics/geometry.h"
#include "platform/quartz/animation.h"

namespace ca {

class Layer;

// Transition types, by the platform's names; an unknown type fades.
inline constexpr const char* kTransitionFade = "fade";
inline constexpr const char* kTransitionMoveIn = "moveIn";
inline constexpr const char* kTransitionPush = "push";
inline constexpr const char* kTransitionReveal = "reveal";
// The side the motion starts from (in the layer's coordinates: left is low x, top is low y).
inline constexpr const char* kTransitionFromRight = "fromRight";
inline constexpr const char* kTransitionFromLeft = "fromLeft";
inline constexpr const char* kTransitionFromTop = "fromTop";
inline constexpr const char* kTransitionFromBottom = "fromBottom";

// Where the two pictures lie at one moment: offsets in the layer's coordinates, how strongly the old one
// shows, and which of the two is laid down last.
struct TransitionFrame {
    cg::Point oldOffset;
    cg::Point newOffset;
    double oldOpacity = 1;
    bool oldOnTop = true;
};

class Transition;
using TransitionPtr = std::shared_ptr<Transition>;

class Transition : public Animation {
public:
    static TransitionPtr make() { return std::make_shared<Transition>(); }
    // Added without a key, a transition goes under this one.
    static constexpr const char* kKey = "transition";
    Transition();

    std::string type = kTransitionFade;
    // Empty: from the left.
    std::string subtype;

    // Eased progress at a time: 0 before the start, 1 once over.
    double progressAt(double time) const;
    // The pictures' places at a time for a layer of `size` points.
    TransitionFrame frameAt(double time, cg::Size size) const;
};

// The transition that decides how a layer shows now: the last one added that is still running at `time`.
TransitionPtr runningTransition(const Layer& layer, double time);

}  // namespace ca
