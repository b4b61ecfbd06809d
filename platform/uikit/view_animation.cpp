// Block and begin/commit animations of views. While an animation block runs, a view's layer asks the view for
// an action on each change of position, bounds, transform or opacity, and gets an animation with the block's
// timing; the block's completion waits for all of them.

#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/value.h"
#include "platform/uikit/view.h"

namespace ui {

namespace {

// What the animations of one block share. Each stopCallback made in actionForLayer holds it by
// shared_ptr, so it outlives the Context it came from.
struct Group {
    std::string id;
    std::function<void(bool)> completion;
    std::weak_ptr<ns::Object> delegate;
    ns::Selector didStopSelector;
    std::function<void(const std::string&, bool)> didStopCallback;
    int pending = 0;
    bool allFinished = true;
    bool committed = false;
    bool told = false;

    // Until the group is committed a zero count proves nothing, since the block may still add
    // animations. told is set before the callbacks run, so a callback that leads back here cannot
    // make the group report twice.
    void tellIfDone() {
        if (!committed || pending > 0 || told) return;
        told = true;
        bool finished = allFinished;
        if (completion) completion(finished);
        if (didStopCallback) didStopCallback(id, finished);
        if (!didStopSelector.empty())
            if (auto d = delegate.lock()) {
                ns::Dictionary info;
                info["animationID"] = ns::Value(id);
                info["finished"] = ns::Value(finished);
                d->performSelector(didStopSelector, ns::Variant(ns::Value(info)));
            }
    }
};

// Settings of one open block; the initial values serve a begin/commit block that sets none. A null
// group, as in performWithoutAnimation, means there is nothing to count or report.
struct Context {
    double duration = 0.2;
    double delay = 0;
    ViewAnimationCurve curve = ViewAnimationCurve::EaseInOut;
    bool beginFromCurrentState = false;
    bool repeats = false;      // forever, until removed or superseded
    bool autoreverses = false;
    bool disabled = false;  // performWithoutAnimation
    std::shared_ptr<Group> group;
};

// Open blocks of this thread, innermost last. actionForLayer and the setters look at the last one
// alone, so each push needs its pop or later changes take the wrong timing.
std::vector<Context>& contexts() {
    static thread_local std::vector<Context> s;
    return s;
}

bool& animationsEnabled() {
    static bool enabled = true;
    return enabled;
}

ca::MediaTimingFunction timing(ViewAnimationCurve c) {
    switch (c) {
        case ViewAnimationCurve::EaseIn: return ca::MediaTimingFunction::easeIn();
        case ViewAnimationCurve::EaseOut: return ca::MediaTimingFunction::easeOut();
        case ViewAnimationCurve::Linear: return ca::MediaTimingFunction::linear();
        case ViewAnimationCurve::EaseInOut: break;
    }
    // Reached for EaseInOut and for a value that matches no case.
    return ca::MediaTimingFunction::easeInEaseOut();
}

void finishGroup(const std::shared_ptr<Group>& g) {
    // Must come before tellIfDone, which reports nothing for an uncommitted group. With animations
    // still pending nothing is posted here: the last stopCallback reports instead.
    g->committed = true;
    if (g->pending == 0) {
        // Nothing animated: the completion still comes on a later pass, as on the platform.
        ns::RunLoop::main().post([g] { g->tellIfDone(); });
    }
}

}  // namespace

ca::AnimationPtr View::actionForLayer(ca::Layer& layer, const std::string& key) {
    if (contexts().empty() || !animationsEnabled()) return nullptr;
    Context& c = contexts().back();
    if (c.disabled || !c.group) return nullptr;
    if (key != "position" && key != "bounds" && key != "transform" && key != "opacity") return nullptr;
    // A zero duration with a delay still makes an animation: 0 s after 0.5 s goes on, 0 s after 0
    // s returns null and stays out of the count.
    if (c.duration <= 0 && c.delay <= 0) return nullptr;
    auto a = ca::Animation::animationWithKeyPath(key);
    a->duration = c.duration;
    a->delay = c.delay;
    a->timingFunction = timing(c.curve);
    if (c.repeats) a->repeatCount = ca::Animation::kRepeatForever;
    a->autoreverses = c.autoreverses;
    // When the key is already being animated, the new animation starts from the value the layer
    // shows now, so the view does not jump. Otherwise fromValue is left unset.
    if (c.beginFromCurrentState && layer.animationForKey(key)) {
        ca::PresentationState p = layer.presentation();
        if (key == "position") a->fromValue = p.position;
        else if (key == "bounds") a->fromValue = p.bounds;
        else if (key == "transform") a->fromValue = p.transform;
        else a->fromValue = p.opacity;
    }
    std::shared_ptr<Group> g = c.group;
    // Counted as soon as it is made and taken off in stopCallback. One animation stopped early is
    // enough to make the whole block report false.
    ++g->pending;
    a->stopCallback = [g](bool finished) {
        --g->pending;
        if (!finished) g->allFinished = false;
        g->tellIfDone();
    };
    return a;
}

void View::animateWithDuration(double duration, double delay, unsigned options,
                               const std::function<void()>& animations, std::function<void(bool)> completion) {
    Context c;
    c.duration = duration;
    c.delay = delay;
    // The curve's number sits in bits 16 and 17: 0x20000 shifted by 16 gives 2, and the mask drops
    // the higher option bits.
    c.curve = static_cast<ViewAnimationCurve>((options >> 16) & 3);
    c.beginFromCurrentState = options & ViewAnimationOptionBeginFromCurrentState;
    c.repeats = options & ViewAnimationOptionRepeat;
    c.autoreverses = options & ViewAnimationOptionAutoreverse;
    c.group = std::make_shared<Group>();
    c.group->completion = std::move(completion);
    auto g = c.group;
    // The pushed context is a copy, but the group pointer in it is shared, so g reaches the same
    // counts after the pop.
    contexts().push_back(c);
    if (animations) animations();
    contexts().pop_back();
    finishGroup(g);
}

// The disabled context hides an outer block while changes runs; popping it brings the outer
// block's settings back.
void View::performWithoutAnimation(const std::function<void()>& changes) {
    Context c;
    c.disabled = true;
    contexts().push_back(c);
    if (changes) changes();
    contexts().pop_back();
}

// The context stays open until commitAnimations, which must run on the same thread. Duration,
// delay and curve are read at each view change, so set them before it.
void View::beginAnimations(const std::string& animationID) {
    Context c;
    c.group = std::make_shared<Group>();
    c.group->id = animationID;
    contexts().push_back(c);
}

void View::commitAnimations() {
    if (contexts().empty()) return;
    auto g = contexts().back().group;
    contexts().pop_back();
    if (g) finishGroup(g);
}

// Without an open block this does nothing; it sets no default for later blocks.
void View::setAnimationDuration(double s) {
    if (!contexts().empty()) contexts().back().duration = s;
}
void View::setAnimationDelay(double s) {
    if (!contexts().empty()) contexts().back().delay = s;
}
void View::setAnimationCurve(ViewAnimationCurve curve) {
    if (!contexts().empty()) contexts().back().curve = curve;
}
void View::setAnimationBeginsFromCurrentState(bool b) {
    if (!contexts().empty()) contexts().back().beginFromCurrentState = b;
}
// The delegate and both stop handlers live in the group and are read when it reports, so unlike
// the timing they can still be set after the view changes, before the commit.
void View::setAnimationDelegate(std::weak_ptr<ns::Object> d) {
    if (!contexts().empty() && contexts().back().group) contexts().back().group->delegate = std::move(d);
}
void View::setAnimationDidStopSelector(const ns::Selector& s) {
    if (!contexts().empty() && contexts().back().group) contexts().back().group->didStopSelector = s;
}
void View::setAnimationDidStopCallback(std::function<void(const std::string&, bool)> f) {
    if (!contexts().empty() && contexts().back().group) contexts().back().group->didStopCallback = std::move(f);
}
bool View::areAnimationsEnabled() { return animationsEnabled(); }
// One flag for all threads, unlike the contexts. While it is off, blocks still run their changes,
// get no animations, and report finished as true on a later pass.
void View::setAnimationsEnabled(bool enabled) { animationsEnabled() = enabled; }

}  // namespace ui
