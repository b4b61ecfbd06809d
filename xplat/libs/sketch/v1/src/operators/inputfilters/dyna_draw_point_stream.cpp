/*
 * Turns raw pen samples into a smoothed stroke, one step per sample. `begin` places the pen at
 * rest, `addPoint` advances it by the chosen algorithm, and `end` moves it to the last sample. The
 * returned bool tells whether the step yielded a value to use, and each step builds on the
 * velocity left by the one before.
 */
#include "xplat/libs/sketch/v1/src/operators/inputfilters/dyna_draw_point_stream.h"

#include <cmath>

namespace operators::inputfilters {
namespace {

using Vec4 = DynaDrawPointStream::Vec4;

Vec4 splat(float f) { return Vec4(f, f, f, f); }

Vec4 mul(Vec4 a, const Vec4& b) {
    for (int i = 0; i < 4; ++i) a[i] *= b[i];
    return a;
}

Vec4 div(Vec4 a, const Vec4& b) {
    for (int i = 0; i < 4; ++i) a[i] /= b[i];
    return a;
}

Vec4 channelwise(Vec4 a, float (*f)(float)) {
    for (int i = 0; i < 4; ++i) a[i] = f(a[i]);
    return a;
}

float length2(const Vec4& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1]); }

float length4(const Vec4& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + a[3] * a[3]); }

}  // namespace

// A mass factor of -1 switches speed-dependent mass off.
DynaDrawPointStream::DynaDrawPointStream() { setParameters(Plain, 0.5f, -1.0f, 0.0f, 0.0f, 0.5f); }

void DynaDrawPointStream::setParameters(Algorithm algorithm, float mass, float massFactor, float lowSpeed,
                                        float highSpeed, float drag) {
    setParameters(algorithm, splat(mass), massFactor, lowSpeed, highSpeed, splat(drag));
}

void DynaDrawPointStream::setParameters(Algorithm algorithm, const Vec4& mass, float massFactor, float lowSpeed,
                                        float highSpeed, const Vec4& drag) {
    algorithm_ = algorithm;
    mass_ = mass;
    massFactor_ = massFactor;
    lowSpeed_ = lowSpeed;
    highSpeed_ = highSpeed;
    drag_ = drag;
}

// Scales only the x and y masses. The scale runs from massFactor_ at low speed to 1 at high speed,
// so there is no jump. With factor 0.5 and speeds 0 and 10, d = 5 gives t = 0.5 and 0.5 / 0.75,
// about 0.67.
Vec4 DynaDrawPointStream::massForStep(float d) const {
    Vec4 m = mass_;
    if (massFactor_ == -1.0f || d >= highSpeed_) return m;
    float t = (d - lowSpeed_) / (highSpeed_ - lowSpeed_);
    // Written as a negation so that NaN also becomes 0.
    if (!(t > 0)) t = 0;
    float f = massFactor_ / ((massFactor_ - 1.0f) * t + 1.0f);
    m[0] *= f;
    m[1] *= f;
    return m;
}

void DynaDrawPointStream::begin(const geom::Vector<2, float>& point, float r, float s) {
    value_ = start_ = Vec4(point[0], point[1], r, s);
    acceleration_ = Vec4();
    velocity_ = Vec4();
}

bool DynaDrawPointStream::addPoint(const geom::Vector<2, float>& point, float r, float s) {
    Vec4 target(point[0], point[1], r, s);
    return algorithm_ == CriticallyDamped ? criticallyDampedStep(target) : plainStep(target);
}

bool DynaDrawPointStream::end(const geom::Vector<2, float>& point, float r, float s) {
    float dx = value_[0] - point[0], dy = value_[1] - point[1];
    // Compares squared distance in x and y only; a difference in r or s alone yields no final
    // point.
    if (dx * dx + dy * dy <= 1.1920929e-7f) return false;
    // The stroke always ends on its last raw sample.
    value_ = Vec4(point[0], point[1], r, s);
    return true;
}

// With mass and drag 0.5, a target 10 away gives acceleration 20 and a dragged velocity of 10,
// landing on it. A further 10 gives (10 + 20) * 0.5 = 15, an overshoot of 5. Masses must not be
// zero, as they divide.
bool DynaDrawPointStream::plainStep(const Vec4& target) {
    Vec4 delta = target - value_;
    float d = length2(delta);
    if (d < 0.000001f) return false;
    acceleration_ = div(delta, massForStep(d));
    velocity_ = velocity_ + acceleration_;
    if (length4(velocity_) < 0.000001f) return false;
    velocity_ = mul(velocity_, drag_);
    value_ = value_ + velocity_;
    return true;
}

// Solves the spring exactly over one time unit while its target glides from the previous sample to
// the new one. The pen trails by 2 * tau * delta once settled: mass 0.25 gives tau 0.5, a lag of
// one step. Masses must be positive.
bool DynaDrawPointStream::criticallyDampedStep(const Vec4& target) {
    Vec4 delta = target - start_;
    Vec4 tau = channelwise(massForStep(length2(delta)), [](float f) { return std::sqrt(f); });
    Vec4 a = channelwise(tau, [](float f) { return -1.0f / f; });
    Vec4 x = value_ - start_;
    Vec4 b = x + mul(tau * 2.0f, delta);
    Vec4 c = mul(a, b);
    // Chosen so that the curve starts with the velocity the last step ended with.
    Vec4 e = velocity_ - delta - c;
    Vec4 f = start_ + mul(delta, splat(1.0f) - tau * 2.0f);
    Vec4 g = channelwise(a, [](float v) { return std::exp(v); });
    Vec4 newValue = mul(b + e, g) + f;
    Vec4 newVelocity = mul(c + mul(e, splat(1.0f) + a), g) + delta;
    // Updated only now, because the terms above are measured from the previous sample.
    start_ = target;
    value_ = newValue;
    velocity_ = newVelocity;
    return true;
}

}  // namespace operators::inputfilters
