/*
 * Builds piecewise Bezier curves from ready control points or by fitting samples, then evaluates
 * and samples them. The fitting constructor runs its steps on a copy of the samples in a fixed
 * order, since later steps read the lengths and corner marks that earlier ones leave. Sampling
 * walks the segments, takes the finer of two step estimates and carries the running length across
 * joints. The static helpers work on plain ranges of control points and share no state.
 */
#include "xplat/libs/brspt/src/brs1_xy_bezier.h"

#include <algorithm>
#include <cmath>

#include "xplat/libs/brspt/src/brs1_assertion.h"
#include "xplat/libs/brspt/src/brs1_xy_bezier_unit.h"

namespace {

const char* const bezier_unit = brs1_xy_bezier_unit;

// For d = 3 the counts 1, 4 and 7 pass. Degree 0 is handled first because the modulo would
// otherwise divide by zero.
bool valid_control_points(long count, int d) {
    if (d < 0 || d > brs1_xy_bezier::_max_d) return false;
    if (d == 0) return count == 1;
    return count >= 1 && (count - 1) % d == 0;
}

}  // namespace

brs1_xy_bezier::brs1_xy_bezier(const std::vector<brs1_xy_point>& p, int d) : _p(p), _d(d) {
    BRS1_REQUIRE(valid_control_points(static_cast<long>(p.size()), d),
                 "(d == 0 ? p.size() == 1 : (p.size() - 1) % d == 0) && 0 <= d && d <= _max_d", bezier_unit);
}

brs1_xy_bezier::brs1_xy_bezier(const std::vector<brs1_lcd_xy_point>& s, int d, float pt, float ct, float st, int fn)
    : _d(d) {
    BRS1_REQUIRE(!s.empty() && 0 <= d && d <= _max_d && 0 < pt && -1 <= ct && ct <= 1 && 0 <= st && 0 <= fn,
                 "!s.empty() && 0 <= d && d <= _max_d && 0 < pt && -1 <= ct && ct <= 1 && 0 <= st && 0 <= fn", bezier_unit);
    std::vector<brs1_lcd_xy_point> samples = s;
    prepare_samples(samples);
    if (fn > 0) noise_filter(samples, fn);
    // Corners are marked before smoothing, because smooth_samples splits its runs at the marks.
    if (ct != -1 && pt != 0) find_corners(samples, pt, ct);
    if (st > 0.000001f) smooth_samples(samples, st);
    _p = fit_samples(samples, d, pt);
}

void brs1_xy_bezier::sample_points(float ft, float lt, std::vector<brs1_lb_xy_point>& out) const {
    BRS1_REQUIRE(0 <= ft && 0 <= lt, "0 <= ft && 0 <= lt", bezier_unit);
    out.clear();
    // Degree 0 must leave here, since the segment count below divides by _d.
    if (_p.size() == 1 || _d == 0) {
        out.push_back({0, 0, _p.front()});
        return;
    }
    const size_t segments = (_p.size() - 1) / static_cast<size_t>(_d);
    for (size_t k = 0; k < segments; ++k) {
        const brs1_xy_point* f = _p.data() + k * _d;
        const brs1_xy_point* l = f + _d + 1;
        // The larger count meets both tolerances, and at least one step is taken.
        const int n = std::max({flatness_size(f, l, ft), length_size(f, l, lt), 1});
        // The previous segment's end is this segment's start.
        float length = 0;
        // The joint is removed and written again as i = 0 with the same length, so it appears
        // once: two segments of 4 steps give 9 points.
        if (!out.empty()) {
            length = out.back().l;
            out.pop_back();
        }
        brs1_xy_point previous = *f;
        for (int i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const brs1_xy_point point = i == 0 ? *f : evaluate(f, l, t);
            length += brs1_length(point - previous);
            previous = point;
            out.push_back({length, static_cast<float>(k) + t, point});
        }
    }
}

// Bounds the chord error of n equal steps by k (k - 1) / 8 times the largest second difference
// over n squared, and solves for n. For (0, 0), (1, 2), (2, 0) and tolerance 0.25 the difference
// is 4, the root is 2, and so two steps are enough.
int brs1_xy_bezier::flatness_size(const brs1_xy_point* f, const brs1_xy_point* l, float tolerance) {
    const long k = (l - f) - 1;
    if (tolerance == 0 || k < 2) return 1;
    float dx = 0, dy = 0;
    for (long i = 0; i + 2 <= k; ++i) {
        const brs1_xy_point second = f[i] - 2.0f * f[i + 1] + f[i + 2];
        dx = std::max(dx, std::fabs(second.x));
        dy = std::max(dy, std::fabs(second.y));
    }
    const float kk = static_cast<float>(k * (k - 1));
    const float size = std::sqrt(kk * std::sqrt(dx * dx + dy * dy) / tolerance * 0.125f);
    return static_cast<int>(std::ceil(std::max(1.0f, size)));
}

// The curve's speed is at most k times the largest first difference, so this many equal steps keep
// each one within the tolerance. A line from (0, 0) to (3, 4) with tolerance 2 gives 2.5, rounded
// up to 3.
int brs1_xy_bezier::length_size(const brs1_xy_point* f, const brs1_xy_point* l, float tolerance) {
    const long k = (l - f) - 1;
    if (tolerance == 0 || k < 1) return 1;
    float ex = 0, ey = 0;
    for (long i = 0; i + 1 <= k; ++i) {
        const brs1_xy_point first = f[i + 1] - f[i];
        ex = std::max(ex, std::fabs(first.x));
        ey = std::max(ey, std::fabs(first.y));
    }
    const float size = static_cast<float>(k) * std::sqrt(ex * ex + ey * ey) / tolerance;
    return static_cast<int>(std::ceil(std::max(1.0f, size)));
}

void brs1_xy_bezier::bernstein(int m, float t, float* out) {
    out[0] = 1;
    for (int j = 1; j <= m; ++j) {
        out[j] = t * out[j - 1];
        // Running i downwards keeps out[i - 1] at the previous degree until it is read. At t = 0.5
        // the rows are 1, then 0.5 0.5, then 0.25 0.5 0.25.
        for (int i = j - 1; i >= 1; --i) out[i] = (1 - t) * out[i] + t * out[i - 1];
        out[0] = (1 - t) * out[0];
    }
}

// De Casteljau's scheme on a working copy, so the control points stay unchanged; an empty range
// gives a default point.
brs1_xy_point brs1_xy_bezier::evaluate(const brs1_xy_point* f, const brs1_xy_point* l, float t) {
    const long n = l - f;
    if (n <= 0) return {};
    brs1_xy_point small[_max_d + 1];
    std::vector<brs1_xy_point> large;
    brs1_xy_point* work = small;
    // The stack buffer covers degrees up to _max_d; longer ranges go to the heap.
    if (n > _max_d + 1) {
        large.resize(n);
        work = large.data();
    }
    std::copy(f, l, work);
    for (long level = n - 1; level > 0; --level)
        for (long i = 0; i < level; ++i) work[i] = (1 - t) * work[i] + t * work[i + 1];
    return work[0];
}

// The derivative is itself a Bezier curve of degree k - 1, whose control points are k times the
// differences of neighbours. A single point has none and yields a default point.
brs1_xy_point brs1_xy_bezier::derivative(const brs1_xy_point* f, const brs1_xy_point* l, float t) {
    const long k = (l - f) - 1;
    if (k < 1) return {};
    std::vector<brs1_xy_point> differences(k);
    for (long i = 0; i < k; ++i) differences[i] = static_cast<float>(k) * (f[i + 1] - f[i]);
    return evaluate(differences.data(), differences.data() + k, t);
}

void brs1_xy_bezier::raise_degree(brs1_xy_point* q, int k, int d) {
    for (int j = k; j < d; ++j) {
        // New points of degree j + 1, computed from the back so each old point is read before
        // it is overwritten.
        const float inverse = 1.0f / static_cast<float>(j + 1);
        q[j + 1] = q[j];
        for (int i = j; i >= 1; --i) {
            // In one dimension, 0 6 becomes 0 3 6 and then 0 2 4 6; the curve's shape does not
            // change.
            const float a = static_cast<float>(i) * inverse;
            q[i] = a * q[i - 1] + (1 - a) * q[i];
        }
    }
}
