/*
 * Walks the dash pattern along the arc length of lines and cubics and sends the pieces that fall
 * on dashes to the next stage. SetDashState sets the starting position in the pattern and has to
 * run before the first path. From then on on_, element_ and remaining_ carry that position from
 * segment to segment, and BeginPath does not reset them.
 */
#include "xplat/libs/offsetpath/src/offsetpath/dash_filter.h"

#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/curve_dasher.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {

TDashFilter::TDashFilter(TGeometryStream* next, unsigned count, float minLength, float* lengths, double tolerance)
    : next_(next), count_(count), minLength_(minLength), lengths_(lengths), tolerance_(tolerance) {}

void TDashFilter::SetDashState(double phase) {
    total_ = 0;
    for (unsigned i = 0; i < count_; ++i) {
        if (lengths_[i] < minLength_) lengths_[i] = minLength_;
        total_ += lengths_[i];
    }
    SSAssert(total_ > 0, "dash pattern without length");
    double total = total_;
    while (phase < 0 || phase >= total) phase -= std::floor(phase / total) * total;

    // A phase that is not a number lands on the first dash rather than past the end of the pattern.
    element_ = 0;
    remaining_ = lengths_[0];
    float sum = 0;
    // With lengths 3 and 2 and a phase of 4, the running sum first passes 4 at the second element
    // (5), so the path starts in a gap with 1 left.
    for (unsigned i = 0; i < count_; ++i) {
        sum += lengths_[i];
        if (sum > phase) {
            element_ = i;
            remaining_ = sum - phase;
            break;
        }
    }
    on_ = element_ % 2 == 0;
}

void TDashFilter::NextElement() {
    // on_ flips separately from the index, so a pattern with an odd count swaps dashes and gaps on
    // each round.
    on_ = !on_;
    element_ = element_ + 1 < count_ ? element_ + 1 : 0;
}

void TDashFilter::Tick() {
    if (!progress_) return;
    if (++progressCount_ >= progress_->StepDivisor()) {
        progress_->DoProgress();
        progressCount_ = 0;
    }
}

void TDashFilter::BeginPath(double x, double y) {
    x_ = x;
    y_ = y;
    next_->BeginPath(x, y);
}

void TDashFilter::EndPath(int, long) {}

void TDashFilter::Lineto(double x, double y, long tag) {
    double dx = x - x_, dy = y - y_;
    double L = std::hypot(dx, dy);
    if (L == 0) return;
    dx /= L;
    dy /= L;
    // Inside the loop remaining_ is a distance from the segment's start, so each new element's
    // length is added to it and L comes off at the end. Starting on a dash of 3 with gaps of 2 and
    // L = 9, the cuts fall at 3, 5 and 8, leaving 10 - 9 = 1 of the gap.
    while (remaining_ < L) {
        double qx = x_ + remaining_ * dx, qy = y_ + remaining_ * dy;
        if (on_) {
            next_->Lineto(qx, qy, tag);
            Tick();
        } else {
            next_->BeginPath(qx, qy);
        }
        NextElement();
        remaining_ += lengths_[element_];
    }
    if (on_) {
        next_->Lineto(x, y, tag);
        Tick();
    }
    remaining_ -= L;
    x_ = x;
    y_ = y;
}

void TDashFilter::Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) {
    CurveDasher dasher(x_, x1, x2, x3, y_, y1, y2, y3, tolerance_);
    double T = dasher.TotalLength();
    if (T == 0) return;

    double s = 0, o = remaining_;
    // Whether the dash now running began on this curve (and so needs a path of its own). A dash that begins
    // exactly at the curve's start began on it too, although s is still 0 then.
    bool begunHere = false;
    while (o < T) {
        if (on_) EmitCurvedDash(dasher, s, o, begunHere, tag);
        NextElement();
        begunHere = on_;
        s = o;
        o += lengths_[element_];
    }
    if (on_) {
        // A dash that was already running and lasts to the curve's end passes the cubic on
        // unchanged, without a new path.
        if (!begunHere) {
            next_->Curveto(x1, y1, x2, y2, x3, y3, tag);
            Tick();
        } else {
            EmitCurvedDash(dasher, s, T, true, tag);
        }
    }
    remaining_ = o - T;
    x_ = x3;
    y_ = y3;
}

void TDashFilter::EmitCurvedDash(CurveDasher& dasher, double d0, double d1, bool begin, long tag) {
    Bez x, y;
    dasher.ComputeDash(d0, d1, x, y);
    if (begin) next_->BeginPath(x.coef[0], y.coef[0]);
    next_->Curveto(x.coef[1], y.coef[1], x.coef[2], y.coef[2], x.coef[3], y.coef[3], tag);
    Tick();
}

}  // namespace offsetpath
