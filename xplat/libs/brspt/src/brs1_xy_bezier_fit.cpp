// Fitting sampled points with a piecewise Bezier: noise filter, corners, smoothing, and the
// recursive least-squares fit.
#include <algorithm>
#include <cmath>

#include "xplat/libs/brspt/src/brs1_assertion.h"
#include "xplat/libs/brspt/src/brs1_linear_solve.h"
#include "xplat/libs/brspt/src/brs1_xy_bezier.h"
#include "xplat/libs/brspt/src/brs1_xy_bezier_unit.h"
#include "xplat/libs/brspt/src/brs1_xy_filter.h"

namespace {

const char* const bezier_fit_unit = brs1_xy_bezier_unit;

// Bounds every least-squares system: longer stretches are fitted as several pieces.
constexpr size_t max_piece_samples = 200;

// A zero vector gives a default point instead of a division by zero.
brs1_xy_point unit_vector(brs1_xy_point v) {
    const float length = brs1_length(v);
    return length == 0 ? brs1_xy_point{} : (1 / length) * v;
}

// The bounds check comes first because s[from] is read for the starting length.
void assign_l(std::vector<brs1_lcd_xy_point>& s, size_t from) {
    if (from >= s.size()) return;
    brs1_lcd_xy_point_assign_l(s.data() + from, s.data() + s.size(), s[from].l);
}

// Samples of one run [f, l) replaced by the up-sampled, low-passed positions; the run's end
// samples keep their marks and tangents.
std::vector<brs1_lcd_xy_point> smooth_run(const brs1_lcd_xy_point* f, const brs1_lcd_xy_point* l, float st) {
    BRS1_REQUIRE(l - f > 1, "f < l - 1", bezier_fit_unit);
    const size_t n = static_cast<size_t>(l - f);
    // The run grows to a power of two plus one samples: n = 6 gives 8 gaps and m = 9, while n = 5
    // stays at 5.
    size_t gaps = 1;
    while (gaps < n - 1) gaps *= 2;
    const size_t m = gaps + 1;
    std::vector<brs1_xy_point> points(m);
    for (size_t i = 0; i < n; ++i) points[i] = f[i].p;
    // The same buffer is input and output, which is why it was sized for m points at the start.
    brs1_xy_filter::up_sample(points.data(), points.data() + n, points.data(), static_cast<int>(m));
    brs1_xy_filter::low_pass_filter(points.data(), points.data() + m, st, true);
    std::vector<brs1_lcd_xy_point> run(m);
    run.front() = f[0];
    run.back() = l[-1];
    // Inner samples take only a position; their old marks, tangents and lengths are not carried
    // over, so the caller must assign lengths again.
    for (size_t i = 1; i + 1 < m; ++i) run[i].p = points[i];
    return run;
}

// Fits one stretch by trying a single segment and splitting at the middle sample when that misses
// the tolerance. Tangents and joint marks are written into the caller's samples, which is how the
// two halves come to agree on a direction at their joint. It holds references, so samples and
// output must outlive it.
class piece_fitter {
public:
    piece_fitter(std::vector<brs1_lcd_xy_point>& s, int d, float pt, std::vector<brs1_xy_point>& out)
        : _s(s), _d(d), _pt(pt), _out(out) {}

    void fit(size_t f, size_t l) {
        const size_t last = _s.size() - 1;
        if (brs1_is_zero(_s[f].d_out)) {
            // At a corner the window stops at f, so samples before it cannot bend the outgoing
            // tangent. Elsewhere it reaches back across the piece boundary, giving neighbouring
            // pieces the same direction there. A tangent already present is kept.
            const size_t wf = _s[f].c == brs1_cut_corner ? f : 0;
            _s[f].d_out = brs1_xy_bezier::estimate_tangent(_s, wf, last, f, _pt);
        }
        if (brs1_is_zero(_s[l].d_in)) {
            const size_t wl = _s[l].c == brs1_cut_corner ? l : last;
            _s[l].d_in = brs1_xy_bezier::estimate_tangent(_s, 0, wl, l, _pt);
        }
        brs1_xy_point segment[brs1_xy_bezier::_max_d + 1];
        brs1_xy_bezier::fit_segment(_s, f, l, _d, _s[f].d_out, _s[l].d_in, segment);
        if (brs1_xy_bezier::fit_acceptable1(_s, f, l, segment, _d, _pt)) {
            append(segment);
            return;
        }
        const size_t n = l - f + 1;
        // Both halves include this sample: f = 0 and l = 8 give middle = 4.
        const size_t middle = f + (n + 1) / 2 - 1;
        brs1_lcd_xy_point& m = _s[middle];
        if (m.c != brs1_cut_corner) {
            m.c = brs1_cut_joint;
            if (brs1_is_zero(m.d_in) || brs1_is_zero(m.d_out)) {
                // One estimate fills both sides, so the halves join without a kink; a side that
                // already has a tangent keeps it. Corners skip this and get separate one-sided
                // estimates in the calls below.
                const brs1_xy_point t = brs1_xy_bezier::estimate_tangent(_s, 0, last, middle, _pt);
                if (brs1_is_zero(m.d_in)) m.d_in = t;
                if (brs1_is_zero(m.d_out)) m.d_out = t;
            }
        }
        // The left half must come first, because append continues from the last point written.
        fit(f, middle);
        fit(middle, l);
    }

private:
    void append(const brs1_xy_point* segment) {
        if (_out.empty()) {
            _out.push_back(segment[0]);
        } else {
            // The new segment's start replaces the stored end of the one before, so a joint is
            // held once: two cubic segments give 4 + 3 = 7 points.
            _out.back() = segment[0];
        }
        _out.insert(_out.end(), segment + 1, segment + _d + 1);
    }

    std::vector<brs1_lcd_xy_point>& _s;
    int _d;
    float _pt;
    std::vector<brs1_xy_point>& _out;
};

}  // namespace

void brs1_xy_bezier::prepare_samples(std::vector<brs1_lcd_xy_point>& s) {
    brs1_lcd_xy_point_assign_l(s.data(), s.data() + s.size(), 0);
    // The comparison relies on the lengths just assigned. Of a group of equal neighbours the first
    // survives, with its own marks and tangents.
    s.erase(std::unique(s.begin(), s.end(), brs1_lcd_xy_point_l_equal), s.end());
}

void brs1_xy_bezier::noise_filter(std::vector<brs1_lcd_xy_point>& s, int fn) {
    std::vector<brs1_xy_point> points(s.size());
    for (size_t i = 0; i < s.size(); ++i) points[i] = s[i].p;
    brs1_xy_filter::lambda_mu_filter(points.data(), points.data() + points.size(), 0.1f, 0.1f, fn, true);
    for (size_t i = 0; i < s.size(); ++i) s[i].p = points[i];
    // The filter moved the points, so the old lengths no longer fit; the corner windows and the
    // fit parameters depend on them.
    brs1_lcd_xy_point_assign_l(s.data(), s.data() + s.size(), 0);
}

// Scores a sample by the curvature between the summed directions to its neighbours on either side,
// then marks local peaks above -ct.
void brs1_xy_bezier::find_corners(std::vector<brs1_lcd_xy_point>& s, float w, float ct) {
    const size_t n = s.size();
    std::vector<float> value(n, -1.0f);
    for (size_t i = 0; i < n; ++i) {
        size_t a = i;
        while (a > 0 && s[i].l - s[a].l < w) --a;
        size_t b = i;
        while (b + 1 < n && s[b].l - s[i].l < w) ++b;
        // Without a full window of length w on both sides the score stays at -1, so samples near
        // the ends do not compete.
        if (s[i].l - s[a].l < w || s[b].l - s[i].l < w) continue;
        brs1_xy_point backward, forward;
        // Unit vectors let near and far neighbours count alike.
        for (size_t j = a; j < i; ++j) backward = backward + unit_vector(s[j].p - s[i].p);
        for (size_t j = i + 1; j <= b; ++j) forward = forward + unit_vector(s[j].p - s[i].p);
        value[i] = brs1_xy_point::curvature(backward, forward);
    }
    if (n < 2) return;
    // Marks the samples brought along are overwritten from here on, the ends included.
    s.front().c = brs1_cut_none;
    s.back().c = brs1_cut_none;
    for (size_t i = 1; i + 1 < n; ++i) {
        // The uneven comparison marks a plateau once, at its last sample: with ct = -0.5, scores
        // 0.2 0.6 0.6 0.1 mark the second 0.6.
        const bool peak = value[i] >= value[i - 1] && value[i] > value[i + 1];
        s[i].c = peak && value[i] > -ct ? brs1_cut_corner : brs1_cut_none;
    }
}

void brs1_xy_bezier::smooth_samples(std::vector<brs1_lcd_xy_point>& s, float st) {
    if (s.size() < 2) {
        smooth_run(s.data(), s.data() + s.size(), st);  // raises: a run needs two samples
        return;
    }
    std::vector<brs1_lcd_xy_point> smoothed;
    smoothed.reserve(s.size() * 2);
    size_t f = 0;
    // Runs go from one marked sample to the next. smooth_run copies its end samples whole, so
    // corners stay in place and are not rounded off.
    while (f + 1 < s.size()) {
        size_t e = f + 1;
        while (e + 1 < s.size() && s[e].c == brs1_cut_none) ++e;
        std::vector<brs1_lcd_xy_point> run = smooth_run(s.data() + f, s.data() + e + 1, st);
        // Neighbouring runs share their end sample.
        if (!smoothed.empty()) smoothed.pop_back();
        smoothed.insert(smoothed.end(), run.begin(), run.end());
        f = e;
    }
    s.swap(smoothed);
    // Must follow the swap: the inner samples are new and the fit reads their lengths.
    assign_l(s, 0);
}

std::vector<brs1_xy_point> brs1_xy_bezier::fit_samples(std::vector<brs1_lcd_xy_point>& s, int d, float pt) {
    std::vector<brs1_xy_point> out;
    if (s.size() == 1) {
        out.push_back(s.front().p);
        return out;
    }
    piece_fitter fitter(s, d, pt, out);
    size_t f = 0;
    // A piece ends at a marked sample, at the last sample or at max_piece_samples, and the next
    // begins on that same sample. With 401 unmarked samples the pieces are 0..199, 199..398 and
    // 398..400. Joint marks added by fit lie behind l, so they do not move later boundaries.
    while (f + 1 < s.size()) {
        size_t l = f + 1;
        while (l + 1 < s.size() && s[l].c == brs1_cut_none && l - f + 1 < max_piece_samples) ++l;
        fitter.fit(f, l);
        f = l;
    }
    return out;
}

brs1_xy_point brs1_xy_bezier::estimate_tangent(const std::vector<brs1_lcd_xy_point>& s, size_t wf, size_t wl,
                                               size_t p, float pt) {
    if (pt == 0) return {};
    // The window is measured along the samples: at unit spacing, pt = 0.5 gives p - 2 to p + 2
    // unless wf or wl cuts it short.
    const float half_window = 4 * pt;
    size_t a = p;
    while (a > wf && s[p].l - s[a].l < half_window) --a;
    size_t b = p;
    while (b < wl && s[b].l - s[p].l < half_window) ++b;
    if (b - a + 1 < 2) return {};
    brs1_xy_point quadratic[3];
    // Passing no tangents leaves both ends free, so this call needs no estimate of its own.
    fit_segment(s, a, b, 2, {}, {}, quadratic);
    const float span = s[b].l - s[a].l;
    const float t = span > 0 ? (s[p].l - s[a].l) / span : 0;
    return derivative(quadratic, quadratic + 3, t);
}

// Fixes both ends on their samples and solves the normal equations for the inner control points,
// with parameters proportional to length. Too few samples or an unusable system give a straight
// segment instead.
void brs1_xy_bezier::fit_segment(const std::vector<brs1_lcd_xy_point>& s, size_t f, size_t l, int d,
                                 brs1_xy_point t0, brs1_xy_point t1, brs1_xy_point* out) {
    const size_t n = l - f + 1;
    const brs1_xy_point p0 = s[f].p;
    const brs1_xy_point pm = s[l].p;
    auto straight = [&] {
        out[0] = p0;
        if (d == 0) return;
        out[1] = pm;
        raise_degree(out, 1, d);
    };
    if (n == 1 || d == 0) {
        std::fill(out, out + d + 1, p0);
        return;
    }
    if (n == 2 || d == 1) {
        straight();
        return;
    }
    // n samples determine at most degree n - 1. Three samples with d = 5 are fitted as a quadratic
    // (m = 2, k = 1) and raised to degree 5 at the end.
    const int m = static_cast<int>(std::min<size_t>(n - 1, static_cast<size_t>(d)));
    const int k = m - 1;  // unknown points: D1, P2 .. Pm-2, Dm-1 (for m = 2 the single X)
    // The x of unknown r sits at index 2r and its y at 2r + 1.
    const int full = 2 * k;
    std::vector<std::vector<float>> a(full, std::vector<float>(full, 0.0f));
    std::vector<float> rhs(full, 0.0f);
    const float span = s[l].l - s[f].l;
    float basis[brs1_xy_bezier::_max_d + 1];
    for (size_t i = f; i <= l; ++i) {
        const float t = span > 0 ? (s[i].l - s[f].l) / span : 0;
        bernstein(m, t, basis);
        // Points next to the ends are solved as offsets from p0 and pm, so their basis weights
        // join those of the ends. For m = 2 the single middle point counts towards both, which
        // makes it p0 + pm + X.
        const brs1_xy_point known = (basis[0] + basis[1]) * p0 + (basis[m - 1] + basis[m]) * pm;
        const brs1_xy_point residual = s[i].p - known;
        for (int r = 0; r < k; ++r) {
            const float br = basis[r + 1];
            for (int c = 0; c < k; ++c) {
                const float product = br * basis[c + 1];
                // x and y get the same products and do not mix here; tangent columns couple them
                // later.
                a[2 * r][2 * c] += product;
                a[2 * r + 1][2 * c + 1] += product;
            }
            rhs[2 * r] += br * residual.x;
            rhs[2 * r + 1] += br * residual.y;
        }
    }
    // Tangent constraints replace an unknown offset pair by one multiple of the tangent: the
    // reduced unknowns map to the full ones through the columns of `map`.
    std::vector<std::vector<float>> map;  // map[column] = full-length vector
    auto add_free_pair = [&](int pair) {
        for (int component = 0; component < 2; ++component) {
            std::vector<float> column(full, 0.0f);
            column[2 * pair + component] = 1;
            map.push_back(std::move(column));
        }
    };
    // Ties x and y to one unknown, the multiple of t, so the end point's neighbour stays on the
    // tangent line.
    auto add_tangent_pair = [&](int pair, brs1_xy_point t) {
        std::vector<float> column(full, 0.0f);
        column[2 * pair] = t.x;
        column[2 * pair + 1] = t.y;
        map.push_back(std::move(column));
    };
    for (int pair = 0; pair < k; ++pair) {
        // A quadratic's middle point belongs to both ends and stays free. For m = 3 with both
        // tangents set, the four unknowns shrink to two.
        if (m >= 3 && pair == 0 && !brs1_is_zero(t0)) {
            add_tangent_pair(pair, t0);
        } else if (m >= 3 && pair == k - 1 && !brs1_is_zero(t1)) {
            add_tangent_pair(pair, t1);
        } else {
            add_free_pair(pair);
        }
    }
    const int reduced = static_cast<int>(map.size());
    std::vector<std::vector<float>> ar(reduced, std::vector<float>(reduced, 0.0f));
    std::vector<float> br(reduced, 0.0f);
    // Projects the full system onto the columns: ar is the transposed map times a times map, and
    // br the transposed map times rhs.
    for (int r = 0; r < reduced; ++r) {
        for (int i = 0; i < full; ++i) {
            if (map[r][i] == 0) continue;
            br[r] += map[r][i] * rhs[i];
            for (int c = 0; c < reduced; ++c)
                for (int j = 0; j < full; ++j)
                    if (map[c][j] != 0) ar[r][c] += map[r][i] * a[i][j] * map[c][j];
        }
    }
    std::vector<float> scale;
    std::vector<int> pivots;
    // When span is 0 the parameters are all 0, the inner basis values vanish and the matrix has
    // zero rows, so the line is used.
    if (!brs1_linear_solve::decompose(ar, scale, pivots, reduced)) {
        straight();
        return;
    }
    brs1_linear_solve::backsubstitute(ar, br, pivots, reduced);
    std::vector<brs1_xy_point> unknown(k);
    // Expands the reduced solution, now in br, back to x and y pairs.
    for (int c = 0; c < reduced; ++c)
        for (int i = 0; i < full; ++i) {
            if (map[c][i] == 0) continue;
            float& component = i % 2 == 0 ? unknown[i / 2].x : unknown[i / 2].y;
            component += map[c][i] * br[c];
        }
    out[0] = p0;
    out[m] = pm;
    if (m == 2) {
        // Adds back the ends that the known part assumed; the offsets must match that split.
        out[1] = p0 + pm + unknown[0];
    } else {
        out[1] = p0 + unknown[0];
        // These inner points were solved as positions, not offsets. For m = 5, out[2] and out[3]
        // come from unknown[1] and unknown[2].
        for (int i = 2; i <= m - 2; ++i) out[i] = unknown[i - 1];
        out[m - 1] = pm + unknown[k - 1];
    }
    raise_degree(out, m, d);
}

// Compares a sample with the polyline piece at the same share of total length, not with the
// nearest piece.
bool brs1_xy_bezier::fit_acceptable1(const std::vector<brs1_lcd_xy_point>& s, size_t f, size_t l,
                                     const brs1_xy_point* q, int d, float pt) {
    // The polyline may stray from the curve by pt / 16; the 15/16 pt limit below leaves room for
    // that, so the two add up to pt.
    const int steps = std::max(1, flatness_size(q, q + d + 1, pt * 0.0625f));
    std::vector<brs1_lb_xy_point> polyline(steps + 1);
    for (int i = 0; i <= steps; ++i)
        polyline[i].p = evaluate(q, q + d + 1, static_cast<float>(i) / static_cast<float>(steps));
    brs1_lb_xy_point_assign_l(polyline.data(), polyline.data() + polyline.size(), 0);
    const float total = polyline.back().l;
    const float span = s[l].l - s[f].l;
    auto relative = [&](int v) { return total > 0 ? polyline[v].l / total : polyline[v].l; };
    // Starts at 1 so polyline[v - 1] exists, and moves only forward because lengths do not
    // decrease along the samples.
    int v = 1;
    for (size_t i = f; i <= l; ++i) {
        const float u = span > 0 ? (s[i].l - s[f].l) / span : s[i].l - s[f].l;
        while (v <= steps && relative(v) < u) ++v;
        // Raises when no vertex reaches u, as with a polyline of zero length and u above 0.
        BRS1_REQUIRE(v <= steps, "fsp != lsp", bezier_fit_unit);
        const brs1_lb_xy_point& a = polyline[v - 1];
        const brs1_lb_xy_point& b = polyline[v];
        const brs1_xy_point sample = s[i].p;
        if (brs1_length(sample - a.p) <= pt || brs1_length(sample - b.p) <= pt) continue;
        // A piece of zero length has no direction to project on, and both its ends were already
        // too far away.
        if (a.l == b.l) return false;
        const brs1_xy_point ab = b.p - a.p;
        const brs1_xy_point as = sample - a.p;
        const float along = brs1_dot(as, ab) / brs1_dot(ab, ab);
        // Beyond the piece the closest point is one of its ends, and those have just failed.
        if (along < 0 || along > 1) return false;
        if (std::fabs(brs1_cross(ab, as)) / brs1_length(ab) > 0.9375f * pt) return false;
    }
    return true;
}
