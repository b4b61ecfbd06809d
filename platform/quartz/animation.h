#pragma once
// Explicit animations of a layer's opacity, position, bounds and transform. Nothing animates by itself: a
// layer changes a property at once unless an animation is added for it (or its actionForKey supplies one).

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/object.h"
#include "platform/graphics/affine_transform.h"

namespace ca {

class Animation;
class Layer;
using AnimationPtr = std::shared_ptr<Animation>;

// The time base of every animation: the main run loop's clock, in seconds.
double mediaTime();

// The value an animation moves: opacity (a number), position (a point), bounds (a rectangle) or transform.
using AnimationValue = std::variant<std::monostate, double, cg::Point, cg::Rect, cg::AffineTransform>;

// Interpolates from a to b at progress t (0..1); an empty value holds the other end.
AnimationValue interpolate(const AnimationValue& a, const AnimationValue& b, double t);

// The platform's cubic timing curves through (0,0), c1, c2 and (1,1).
class MediaTimingFunction {
public:
    static MediaTimingFunction linear() { return {0, 0, 1, 1}; }
    static MediaTimingFunction easeIn() { return {0.42, 0, 1, 1}; }
    static MediaTimingFunction easeOut() { return {0, 0, 0.58, 1}; }
    static MediaTimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
    static MediaTimingFunction defaultTiming() { return {0.25, 0.1, 0.25, 1}; }
    MediaTimingFunction(double c1x, double c1y, double c2x, double c2y) : x1_(c1x), y1_(c1y), x2_(c2x), y2_(c2y) {}
    // Eased progress for linear progress t in 0..1.
    double evaluate(double t) const;

private:
    double x1_, y1_, x2_, y2_;
};

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation&) {}
    // finished is false when the animation was removed or replaced before its end.
    virtual void animationDidStop(Animation&, bool finished) {}
};

// A basic animation of one key path ("opacity", "position", "bounds", "transform") from fromValue to
// toValue. A missing end takes the layer's model value when the animation is added.
class Animation : public ns::Object {
public:
    static std::shared_ptr<Animation> animationWithKeyPath(const std::string& keyPath);
    explicit Animation(std::string keyPath) : keyPath_(std::move(keyPath)) {}

    const std::string& keyPath() const { return keyPath_; }
    AnimationValue fromValue;
    AnimationValue toValue;
    double duration = 0.25;
    // Seconds after adding at which the animation starts (the platform's beginTime relative to now).
    double delay = 0;
    MediaTimingFunction timingFunction = MediaTimingFunction::defaultTiming();
    bool removedOnCompletion = true;
    // How many cycles run (fractions allowed); 0 means one, kRepeatForever never ends by itself.
    double repeatCount = 0;
    // Each cycle runs forward and then back, so a cycle lasts twice the duration.
    bool autoreverses = false;
    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

    void setDelegate(std::weak_ptr<AnimationDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<AnimationDelegate> delegate() const { return delegate_.lock(); }
    // Called after the delegate's animationDidStop with the same flag.
    std::function<void(bool finished)> stopCallback;

    // Set when the animation is added to a layer.
    double startTime() const { return startTime_; }
    // The value at a time, eased; empty before it was added.
    AnimationValue valueAt(double time) const;
    // Seconds from the start (after the delay) to the end of the last cycle; infinite when repeating forever.
    double activeDuration() const;
    bool isFinishedAt(double time) const { return time >= startTime_ + delay + activeDuration(); }

private:
    friend class Layer;
    std::string keyPath_;
    std::weak_ptr<AnimationDelegate> delegate_;
    double startTime_ = 0;
    bool stopped_ = false;
};

}  // namespace ca
