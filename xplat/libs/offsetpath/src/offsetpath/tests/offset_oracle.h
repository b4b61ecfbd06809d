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

// Appends the points of a cubic after its start, at `steps` even parameter steps.
inline void appendCubic(Ring& ring, const float* v, int steps) {
    for (int s = 1; s <= steps; ++s) {
        const double t = double(s) / steps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        ring.push_back({a * v[0] + b * v[2] + c * v[4] + d * v[6], a * v[1] + b * v[3] + c * v[5] + d * v[7]});
    }
}

// One closed ring per outline: lines as they are, each cubic in as many even steps as `stepsOf` gives it.
template <typename StepsOf>
std::vector<Ring> ringsOf(const std::vector<Outline>& outlines, StepsOf stepsOf) {
    std::vector<Ring> rings;
    for (const Outline& o : outlines) {
        const std::vector<float>& v = o.xy;
        if (v.size() < 2) continue;
        Ring ring{{v[0], v[1]}};
        if (o.degree == 1) {
            for (size_t i = 2; i + 1 < v.size(); i += 2) ring.push_back({v[i], v[i + 1]});
        } else {
            for (size_t i = 0; i + 7 < v.size(); i += 6) appendCubic(ring, &v[i], stepsOf(&v[i]));
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

// Cubics sampled at `steps` points per segment.
inline std::vector<Ring> sampleOutlines(const std::vector<Outline>& outlines, int steps = 64) {
    return ringsOf(outlines, [steps](const float*) { return steps; });
}

// The even steps that cut the cubic at v into chords straying at most `chordError` from it: n steps stray at
// most 3/4 of the larger second difference of the control points over n^2. Long bends get many, tiny spurs one.
inline int chordSteps(const float* v, double chordError) {
    const double m = std::max(std::hypot(double(v[0]) - 2.0 * v[2] + v[4], double(v[1]) - 2.0 * v[3] + v[5]),
                              std::hypot(double(v[2]) - 2.0 * v[4] + v[6], double(v[3]) - 2.0 * v[5] + v[7]));
    return std::clamp(int(std::ceil(std::sqrt(0.75 * m / chordError))), 1, 4096);
}

// Cubics cut into chords that stray at most `chordError` from them.
inline std::vector<Ring> flattenOutlines(const std::vector<Outline>& outlines, double chordError) {
    return ringsOf(outlines, [chordError](const float* v) { return chordSteps(v, chordError); });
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

// The sides of closed rings (each closed by its last-to-first side), filed in a grid of square cells so that
// the distance to them and the even-odd inside test look only at sides nearby.
class Boundary {
public:
    explicit Boundary(const std::vector<Ring>& rings) {
        for (const Ring& r : rings)
            for (size_t i = 0; i < r.size(); ++i) sides_.push_back({r[i], r[(i + 1) % r.size()]});
        if (sides_.empty()) return;
        x0_ = y0_ = std::numeric_limits<double>::infinity();
        double x1 = -x0_, y1 = -y0_;
        for (const Side& s : sides_) {
            x0_ = std::min({x0_, s.a.x, s.b.x}), x1 = std::max({x1, s.a.x, s.b.x});
            y0_ = std::min({y0_, s.a.y, s.b.y}), y1 = std::max({y1, s.a.y, s.b.y});
        }
        const int across = std::clamp(int(std::sqrt(double(sides_.size()))), 1, 512);
        cell_ = std::max({x1 - x0_, y1 - y0_, 1e-9}) / across;
        columns_ = int((x1 - x0_) / cell_) + 1;
        rows_ = int((y1 - y0_) / cell_) + 1;
        cells_.resize(size_t(columns_) * size_t(rows_));
        bands_.resize(size_t(rows_));
        for (int k = 0; k < int(sides_.size()); ++k) {
            const Side& s = sides_[size_t(k)];
            const int i0 = column(std::min(s.a.x, s.b.x)), i1 = column(std::max(s.a.x, s.b.x));
            const int j0 = row(std::min(s.a.y, s.b.y)), j1 = row(std::max(s.a.y, s.b.y));
            for (int j = j0; j <= j1; ++j) {
                bands_[size_t(j)].push_back(k);
                for (int i = i0; i <= i1; ++i) cells_[size_t(j) * size_t(columns_) + size_t(i)].push_back(k);
            }
        }
    }

    // Distance from p to the nearest side: the cells are searched ring by ring outwards from p's cell until
    // every cell not yet searched lies farther than the nearest side found.
    double distance(Pt p) const {
        double best = std::numeric_limits<double>::infinity();
        if (sides_.empty()) return best;
        const int ci = column(p.x), cj = row(p.y);
        for (int k = 0;; ++k) {
            const int i0 = ci - k, i1 = ci + k, j0 = cj - k, j1 = cj + k;
            auto visit = [&](int i, int j) {
                for (int s : cells_[size_t(j) * size_t(columns_) + size_t(i)])
                    best = std::min(best, segmentDistance(p, sides_[size_t(s)].a, sides_[size_t(s)].b));
            };
            for (int j = std::max(j0, 0); j <= std::min(j1, rows_ - 1); ++j) {
                if (j == j0 || j == j1) {
                    for (int i = std::max(i0, 0); i <= std::min(i1, columns_ - 1); ++i) visit(i, j);
                } else {
                    if (i0 >= 0) visit(i0, j);
                    if (i1 < columns_) visit(i1, j);
                }
            }
            if (i0 <= 0 && j0 <= 0 && i1 >= columns_ - 1 && j1 >= rows_ - 1) return best;
            // What lies outside the searched square of cells is at least this far from p.
            const double left = p.x - (x0_ + i0 * cell_), right = x0_ + (i1 + 1) * cell_ - p.x;
            const double below = p.y - (y0_ + j0 * cell_), above = y0_ + (j1 + 1) * cell_ - p.y;
            if (best <= std::max(0.0, std::min({left, right, below, above}))) return best;
        }
    }

    bool insideEvenOdd(Pt p) const {
        if (sides_.empty() || p.y < y0_ || row(p.y) != int((p.y - y0_) / cell_)) return false;
        bool inside = false;
        for (int k : bands_[size_t(row(p.y))]) {
            const Pt a = sides_[size_t(k)].a, b = sides_[size_t(k)].b;
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
        }
        return inside;
    }

    // Signed distance of p from the true offset boundary by d: 0 on it, > 0 outside the true result, < 0
    // inside it.
    double offsetExcess(Pt p, double d) const {
        const double dist = distance(p);
        return (insideEvenOdd(p) ? -dist : dist) - d;
    }

private:
    struct Side {
        Pt a, b;
    };
    int column(double x) const { return std::clamp(int((x - x0_) / cell_), 0, columns_ - 1); }
    int row(double y) const { return std::clamp(int((y - y0_) / cell_), 0, rows_ - 1); }

    std::vector<Side> sides_;
    double x0_ = 0, y0_ = 0, cell_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<std::vector<int>> cells_;  // sides crossing each cell, row by row
    std::vector<std::vector<int>> bands_;  // sides crossing each row of cells
};

// The worst distance between the result's boundary and the true offset's boundary, measured from the
// result's sampled boundary points.
inline double worstBoundaryError(const std::vector<Ring>& input, const std::vector<Ring>& result, double d) {
    const Boundary boundary(input);
    double worst = 0;
    for (const Ring& r : result)
        for (const Pt& p : r) worst = std::max(worst, std::fabs(boundary.offsetExcess(p, d)));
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
    const Boundary truth(input), got(result);
    GridMismatch m;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const Pt p{x0 + (x1 - x0) * (i + 0.37) / n, y0 + (y1 - y0) * (j + 0.61) / n};
            const double excess = truth.offsetExcess(p, d);
            if (std::fabs(excess) <= margin) continue;
            const bool inTruth = excess < 0, inResult = got.insideEvenOdd(p);
            if (inTruth && !inResult) ++m.missing;
            if (!inTruth && inResult) ++m.extra;
        }
    }
    return m;
}

}  // namespace offsetpath::oracle
