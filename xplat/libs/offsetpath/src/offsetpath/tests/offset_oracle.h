#pragma once
// An independent check of an area offset: outlines are sampled finely into polylines, the inside is decided by
// the even-odd rule (the figure's fill rule), and the true offset by d of the filled area is the set of points
// inside and at least -d from the boundary (d < 0), or inside or within d of it (d > 0).

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace offsetpath::oracle {

// One closed outline as the facade takes it: x and y interleaved, a start and then one point per straight
// segment (degree 1) or three per cubic segment (degree 3).
struct Outline {
    int degree = 1;
    std::vector<float> xy;
};

struct Pt {
    double x, y;
};
using Ring = std::vector<Pt>;

// One closed ring per outline: lines as they are, cubics sampled at `steps` points per segment.
inline std::vector<Ring> sampleOutlines(const std::vector<Outline>& outlines, int steps = 64) {
    std::vector<Ring> rings;
    for (const Outline& o : outlines) {
        const std::vector<float>& v = o.xy;
        if (v.size() < 2) continue;
        Ring ring{{v[0], v[1]}};
        if (o.degree == 1) {
            for (size_t i = 2; i + 1 < v.size(); i += 2) ring.push_back({v[i], v[i + 1]});
        } else {
            for (size_t i = 0; i + 7 < v.size(); i += 6) {
                for (int s = 1; s <= steps; ++s) {
                    const double t = double(s) / steps, u = 1 - t;
                    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    ring.push_back({a * v[i] + b * v[i + 2] + c * v[i + 4] + d * v[i + 6],
                                    a * v[i + 1] + b * v[i + 3] + c * v[i + 5] + d * v[i + 7]});
                }
            }
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

// The area inside rings that neither cross nor nest.
inline double ringsArea(const std::vector<Ring>& rings) {
    double sum = 0;
    for (const Ring& r : rings) {
        double twice = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            const Pt a = r[i], b = r[(i + 1) % r.size()];
            twice += a.x * b.y - b.x * a.y;
        }
        sum += std::fabs(twice) / 2;
    }
    return sum;
}

inline double segmentDistance(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance from p to the boundary of the rings (each closed by its last-to-first side).
inline double boundaryDistance(const std::vector<Ring>& rings, Pt p) {
    double best = std::numeric_limits<double>::infinity();
    for (const Ring& r : rings)
        for (size_t i = 0; i < r.size(); ++i) best = std::min(best, segmentDistance(p, r[i], r[(i + 1) % r.size()]));
    return best;
}

inline bool insideEvenOdd(const std::vector<Ring>& rings, Pt p) {
    bool inside = false;
    for (const Ring& r : rings) {
        for (size_t i = 0; i < r.size(); ++i) {
            const Pt a = r[i], b = r[(i + 1) % r.size()];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
    }
    return inside;
}

// Signed distance of p from the true offset boundary: 0 on it, > 0 outside the true result, < 0 inside it.
inline double offsetExcess(const std::vector<Ring>& input, Pt p, double d) {
    const double dist = boundaryDistance(input, p);
    const double signedDist = insideEvenOdd(input, p) ? -dist : dist;
    return signedDist - d;
}

// The worst distance between the result's boundary and the true offset's boundary, measured from the
// result's sampled boundary points.
inline double worstBoundaryError(const std::vector<Ring>& input, const std::vector<Ring>& result, double d) {
    double worst = 0;
    for (const Ring& r : result)
        for (const Pt& p : r) worst = std::max(worst, std::fabs(offsetExcess(input, p, d)));
    return worst;
}

// Grid points farther than `margin` from the true offset boundary whose inside test disagrees between the
// result and the true offset: points missing from the result, and extra points in it.
struct GridMismatch {
    int missing = 0;
    int extra = 0;
};

inline GridMismatch compareOnGrid(const std::vector<Ring>& input, const std::vector<Ring>& result, double d,
                                  double margin, int n = 80) {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const Ring& r : input)
        for (const Pt& p : r) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    const double grow = std::max(d, 0.0) + 1;
    x0 -= grow, x1 += grow, y0 -= grow, y1 += grow;
    GridMismatch m;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const Pt p{x0 + (x1 - x0) * (i + 0.37) / n, y0 + (y1 - y0) * (j + 0.61) / n};
            const double excess = offsetExcess(input, p, d);
            if (std::fabs(excess) <= margin) continue;
            const bool truth = excess < 0, got = insideEvenOdd(result, p);
            if (truth && !got) ++m.missing;
            if (!truth && got) ++m.extra;
        }
    }
    return m;
}

}  // namespace offsetpath::oracle
