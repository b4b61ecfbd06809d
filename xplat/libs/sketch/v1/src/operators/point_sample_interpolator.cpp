/*
 * Feeds the samples of a stroke to a receiver as moves, lines and cubic curves. The linear kind
 * passes each sample straight on, while the cubic kind keeps a window of three samples and draws
 * its last piece only when the next sample shows where the stroke turns. A stroke starts with
 * begin, which resets that window, and end flushes the piece still waiting. The outer class owns
 * one implementation and forwards to it, so exchanging pointers is enough to change the kind.
 */
#include "xplat/libs/sketch/v1/src/operators/point_sample_interpolator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace operators {
namespace {

using Vec2 = geom::Vector<2, float>;

// Samples closer than this (in either coordinate) count as the same place.
constexpr double kSamePlace = 0.00001;

float gap(const Vec2& a, const Vec2& b) { return std::max(std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1])); }

float dot(const Vec2& a, const Vec2& b) { return a[0] * b[0] + a[1] * b[1]; }

float length(const Vec2& a) { return std::sqrt(dot(a, a)); }

// A zero vector comes back unchanged, which avoids dividing by zero when two samples coincide.
Vec2 unit(const Vec2& a) {
    float l = length(a);
    return l > 0 ? a * (1.0f / l) : a;
}

class LinearInterpolator final : public PointSampleInterpolator::Impl {
public:
    explicit LinearInterpolator(PointSampleInterpolator::OutputReceiver& receiver) : receiver_(receiver) {}
    void begin(const PointSample& sample) override { receiver_.moveTo(sample); }
    void addSample(const PointSample& sample) override { receiver_.lineTo(sample); }
    void end() override {}
    void cancel() override {}

private:
    PointSampleInterpolator::OutputReceiver& receiver_;
};

class CubicInterpolator final : public PointSampleInterpolator::Impl {
public:
    explicit CubicInterpolator(PointSampleInterpolator::OutputReceiver& receiver) : receiver_(receiver) {}

    void begin(const PointSample& sample) override {
        state_ = 2;
        // Equal p0_ and p1_ tell drawSegment that the first piece has no incoming direction.
        p0_ = p1_ = sample;
        receiver_.moveTo(sample);
    }

    void addSample(const PointSample& sample) override {
        if (state_ == 2) {
            p2_ = sample;
            state_ = 3;
            return;
        }
        drawSegment(p0_, p1_, p2_, sample);
        if (gap(sample.point, p2_.point) < kSamePlace) {
            // A repeated sample gives no direction: start afresh without an incoming tangent.
            state_ = 2;
            // The piece up to p2_ has just been drawn. The first two samples coincide again, as
            // after begin, and the next sample only fills p2_.
            p0_ = p2_;
            p1_ = sample;
        } else {
            p0_ = p1_;
            p1_ = p2_;
            p2_ = sample;
        }
    }

    void end() override {
        // In state 3 the piece to p2_ is still undrawn, and passing p2_ twice marks its end
        // neighbour as missing. In state 2, for instance after a single sample, a line to p1_
        // finishes the stroke.
        if (state_ == 3)
            drawSegment(p0_, p1_, p2_, p2_);
        else
            receiver_.lineTo(p1_);
    }

    void cancel() override {}

    // The newest sample waits for the one after it, which shapes its segment's end.
    const PointSample* pending() const override { return state_ == 3 ? &p2_ : nullptr; }

private:
    // The segment P1 -> P2, shaped by its neighbours P0 and P3 (a neighbour at the same place as its
    // end counts as missing).
    void drawSegment(const PointSample& s0, const PointSample& s1, const PointSample& s2, const PointSample& s3) {
        const Vec2 &p0 = s0.point, &p1 = s1.point, &p2 = s2.point, &p3 = s3.point;
        bool hasStart = !(double(gap(p0, p1)) < kSamePlace);
        bool hasEnd = !(double(gap(p2, p3)) < kSamePlace);
        Vec2 t0 = hasStart ? unit(p1 - p0) : p1 - p0;
        Vec2 chord = p2 - p1;
        float len = length(chord);
        Vec2 d = unit(chord);
        Vec2 t3 = hasEnd ? unit(p2 - p3) : p2 - p3;
        float c0 = dot(d, t0);
        float c3 = dot(d, t3);
        // t3 points backwards, so a straight run has c0 = 1 and c3 = -1. Turns below about 4.4
        // degrees at both ends give a plain line.
        if ((!hasStart && !hasEnd) || (c0 > 0.997f && c3 < -0.997f)) {
            receiver_.lineTo(s2);
            return;
        }
        constexpr float kSharpCos = 0.17364818f;  // a turn of more than 80 degrees
        bool sharpStart = !hasStart || c0 < kSharpCos;
        bool sharpEnd = !hasEnd || c3 > -kSharpCos;
        // On a chord of length 6 with t0 equal to d, c1 lies 2 * 6 / 6 = 2 along it, a third of
        // the way. When just one end is sharp, its control point stays on the chord, so the corner
        // does not bend the piece.
        Vec2 c1 = (sharpStart && !sharpEnd) ? p1 + chord * (1.0f / 3.0f) : p1 + (d + t0) * (len / 6.0f);
        Vec2 c2 = (sharpEnd && !sharpStart) ? p1 + chord * (2.0f / 3.0f) : p2 - (d - t3) * (len / 6.0f);
        Vec2 points[4] = {p1, c1, c2, p2};
        receiver_.curveTo(s2, points);
    }

    PointSampleInterpolator::OutputReceiver& receiver_;
    int state_ = 2;
    PointSample p0_, p1_, p2_;
};

}  // namespace

PointSampleInterpolator::PointSampleInterpolator(int type, OutputReceiver& receiver)
    : impl_(type == Linear ? static_cast<Impl*>(new LinearInterpolator(receiver))
                           : static_cast<Impl*>(new CubicInterpolator(receiver))) {}

PointSampleInterpolator::~PointSampleInterpolator() { delete impl_; }

// Each implementation takes its receiver and stroke state along, and each object still has exactly
// one to delete.
void PointSampleInterpolator::swap(PointSampleInterpolator& other) noexcept { std::swap(impl_, other.impl_); }

}  // namespace operators
