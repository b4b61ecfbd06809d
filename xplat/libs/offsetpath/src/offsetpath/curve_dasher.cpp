#include "xplat/libs/offsetpath/src/offsetpath/curve_dasher.h"

#include <algorithm>
#include <cmath>

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {

namespace {

// A lower bound of the length of one coordinate's curve, from its control values.
double LowerLengthBound(const Bez& b) {
    const double* p = b.coef;
    return std::max({std::fabs(p[3] - p[0]), 4.0 / 9.0 * std::fabs(p[1] - p[0]), 0.288675 * std::fabs(p[2] - p[1])});
}

// Sampling denser than this would only exhaust memory; a curve needing it is far below any tolerance anyway.
constexpr double kMaxSamples = 1 << 20;

// Evaluates the quadratic Bezier of the control-point differences of one coordinate at t.
double Difference(const Bez& b, double t) {
    double d0 = b.coef[1] - b.coef[0], d1 = b.coef[2] - b.coef[1], d2 = b.coef[3] - b.coef[2];
    double u = 1 - t;
    return u * u * d0 + 2 * u * t * d1 + t * t * d2;
}

}  // namespace

CurveDasher::CurveDasher(double x0, double x1, double x2, double x3, double y0, double y1, double y2, double y3,
                         double tolerance) {
    x_.degree = y_.degree = 3;
    double xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    for (int i = 0; i < 4; ++i) {
        x_.coef[i] = xs[i];
        y_.coef[i] = ys[i];
    }
    Polynomial px, py;
    BezToPoly(&x_, &px);
    BezToPoly(&y_, &py);

    // The second derivative's length at both ends bounds how far a chord strays from the arc.
    double m0 = std::hypot(2 * px.coef[2], 2 * py.coef[2]);
    double m1 = std::hypot(2 * px.coef[2] + 6 * px.coef[3], 2 * py.coef[2] + 6 * py.coef[3]);
    double M = std::max(m0, m1);
    double B = std::max(LowerLengthBound(x_), LowerLengthBound(y_));

    // A curve whose control points all coincide has no length and needs no inner samples.
    double n = 0;
    if (B > 0 && tolerance > 0) n = std::ceil(std::sqrt(1.5 * M / (B * tolerance)));
    if (!(n <= kMaxSamples)) n = kMaxSamples;
    long count = static_cast<long>(n) + 2;
    step_ = 1.0 / (static_cast<double>(count) - 1);

    // Forward differencing of both coordinates' power forms with the sample step.
    auto differences = [this](const Polynomial& p, double out[4]) {
        double h = step_, h2 = h * h, h3 = h2 * h;
        out[0] = p.coef[0];
        out[1] = p.coef[1] * h + p.coef[2] * h2 + p.coef[3] * h3;
        out[2] = 2 * p.coef[2] * h2 + 6 * p.coef[3] * h3;
        out[3] = 6 * p.coef[3] * h3;
    };
    double fx[4], fy[4];
    differences(px, fx);
    differences(py, fy);

    xs_.resize(count);
    ys_.resize(count);
    length_.resize(count);
    for (long i = 0; i < count; ++i) {
        xs_[i] = fx[0];
        ys_[i] = fy[0];
        length_[i] = i == 0 ? 0.0 : length_[i - 1] + std::hypot(xs_[i] - xs_[i - 1], ys_[i] - ys_[i - 1]);
        for (int k = 0; k < 3; ++k) {
            fx[k] += fx[k + 1];
            fy[k] += fy[k + 1];
        }
    }
    // Differencing drifts; the last sample is the curve's end exactly.
    xs_[count - 1] = x3;
    ys_[count - 1] = y3;
    length_[count - 1] = length_[count - 2] + std::hypot(x3 - xs_[count - 2], y3 - ys_[count - 2]);
}

double CurveDasher::LookupDist(double d, long& interval) {
    SSAssert(d >= 0, "negative distance along a curve");
    long last = static_cast<long>(length_.size()) - 2;
    if (d >= length_.back()) {
        interval = last;
        return 1.0;
    }
    long lo = d < length_[lastInterval_] ? 0 : lastInterval_;
    long hi = last;
    while (lo < hi) {
        long mid = (lo + hi + 1) / 2;
        if (length_[mid] <= d) lo = mid;
        else hi = mid - 1;
    }
    SSAssert(length_[lo] <= d && d < length_[lo + 1], "distance outside its table interval");
    lastInterval_ = lo;
    interval = lo;
    return (d - length_[lo]) / (length_[lo + 1] - length_[lo]);
}

double CurveDasher::ParamAt(double d) {
    long interval = 0;
    double fraction = LookupDist(d, interval);
    return step_ * (static_cast<double>(interval) + fraction);
}

void CurveDasher::ComputeDash(double d0, double d1, Bez& x, Bez& y) {
    double t0 = ParamAt(d0), t1 = ParamAt(d1);
    double dt = t1 - t0;
    x.degree = y.degree = 3;
    x.coef[0] = EvalBez(&x_, t0);
    y.coef[0] = EvalBez(&y_, t0);
    x.coef[3] = EvalBez(&x_, t1);
    y.coef[3] = EvalBez(&y_, t1);
    x.coef[1] = x.coef[0] + dt * Difference(x_, t0);
    y.coef[1] = y.coef[0] + dt * Difference(y_, t0);
    x.coef[2] = x.coef[3] - dt * Difference(x_, t1);
    y.coef[2] = y.coef[3] - dt * Difference(y_, t1);
}

}  // namespace offsetpath
