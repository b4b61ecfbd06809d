#pragma once
// Arc length along one cubic: the curve is sampled at evenly spaced parameters, densely enough for the
// tolerance, and the cumulative chord lengths are kept so that a distance along the curve can be turned
// back into a parameter and the exact piece of the cubic between two distances extracted.

#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/polynomials.h"

namespace offsetpath {

class CurveDasher {
public:
    CurveDasher(double x0, double x1, double x2, double x3, double y0, double y1, double y2, double y3,
                double tolerance);

    // The length of the whole curve as the table measures it.
    double TotalLength() const { return length_.back(); }
    // The fraction of the way through the table interval holding distance d; interval is set to that
    // interval. Distances at or beyond the end give the last interval and 1.
    double LookupDist(double d, long& interval);
    // The exact piece of the cubic between arc lengths d0 and d1.
    void ComputeDash(double d0, double d1, Bez& x, Bez& y);

    int SampleCount() const { return static_cast<int>(length_.size()); }

private:
    double ParamAt(double d);

    Bez x_, y_;
    double step_;
    std::vector<double> xs_, ys_, length_;
    long lastInterval_ = 0;
};

}  // namespace offsetpath
