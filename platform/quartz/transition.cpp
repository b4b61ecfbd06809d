/*
 * Turns a transition's eased progress into the offsets and opacity of the old and new pictures,
 * and picks the transition that applies to a layer. frameAt gets its progress from progressAt and
 * scales an entry offset by it.
 */
#include "platform/quartz/transition.h"

#include "platform/quartz/layer.h"

namespace ca {

Transition::Transition() : Animation(kKey) {
    fromValue = 0.0;
    toValue = 1.0;
}

double Transition::progressAt(double time) const {
    const AnimationValue v = valueAt(time);
    // A value that is not a double counts as progress 1, the end of the transition.
    const double* p = std::get_if<double>(&v);
    return p ? *p : 1.0;
}

namespace {

// Where content coming in starts from, as a whole layer's width or height away.
cg::Point entryOffset(const std::string& subtype, cg::Size size) {
    if (subtype == kTransitionFromRight) return {size.width, 0};
    if (subtype == kTransitionFromTop) return {0, -size.height};
    if (subtype == kTransitionFromBottom) return {0, size.height};
    return {-size.width, 0};
}

cg::Point scaled(cg::Point p, double s) { return {p.x * s, p.y * s}; }

}  // namespace

TransitionFrame Transition::frameAt(double time, cg::Size size) const {
    const double p = progressAt(time);
    const cg::Point entry = entryOffset(subtype, size);
    TransitionFrame f;
    // The two offsets stay one entry apart, so the pictures move together: from the right at width
    // 100 and progress 0.25, the new one is at x 75 and the old one at -25.
    if (type == kTransitionPush) {
        f.newOffset = scaled(entry, 1 - p);
        f.oldOffset = scaled(entry, -p);
    } else if (type == kTransitionMoveIn) {
        f.newOffset = scaled(entry, 1 - p);
        f.oldOnTop = false;
    } else if (type == kTransitionReveal) {
        f.oldOffset = scaled(entry, -p);
    } else {
        f.oldOpacity = 1 - p;
    }
    return f;
}

// Searches the keys from the back and skips other kinds of animation. A finished transition still
// counts when removedOnCompletion is off, so its end state keeps applying.
TransitionPtr runningTransition(const Layer& layer, double time) {
    const auto keys = layer.animationKeys();
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        auto transition = std::dynamic_pointer_cast<Transition>(layer.animationForKey(*key));
        if (!transition) continue;
        if (!(transition->removedOnCompletion && transition->isFinishedAt(time))) return transition;
    }
    return nullptr;
}

}  // namespace ca
