#pragma once

#include <vector>

#include "xplat/libs/brspt/src/brs1_xy_point.h"

// A piecewise Bezier curve of one degree d: k segments of d + 1 control points, neighbours
// sharing their end point (k d + 1 points); degree 0 holds a single point.
class brs1_xy_bezier {
public:
    static constexpr int _max_d = 5;

    using const_iterator = std::vector<brs1_xy_point>::const_iterator;

    brs1_xy_bezier(const std::vector<brs1_xy_point>& p, int d);

    // Fits the positions of s (with the marks and tangents they already carry) with tolerance pt,
    // corner threshold ct (-1: no corner search), smoothing st and fn noise-filter passes.
    brs1_xy_bezier(const std::vector<brs1_lcd_xy_point>& s, int d, float pt, float ct, float st, int fn);

    int degree() const { return _d; }
    const std::vector<brs1_xy_point>& points() const { return _p; }
    const_iterator begin() const { return _p.begin(); }
    const_iterator end() const { return _p.end(); }

    // Replaces out by points on the curve: every segment cut into equal parameter steps fine
    // enough for flatness tolerance ft and length tolerance lt (0 switches a tolerance off).
    void sample_points(float ft, float lt, std::vector<brs1_lb_xy_point>& out) const;

    // The steps of the fit, each usable on its own.
    static void prepare_samples(std::vector<brs1_lcd_xy_point>& s);
    static void noise_filter(std::vector<brs1_lcd_xy_point>& s, int fn);
    static void find_corners(std::vector<brs1_lcd_xy_point>& s, float w, float ct);
    static void smooth_samples(std::vector<brs1_lcd_xy_point>& s, float st);
    static std::vector<brs1_xy_point> fit_samples(std::vector<brs1_lcd_xy_point>& s, int d, float pt);

    // Tangent at s[p] from a quadratic fitted over a window of 4 pt either side, kept inside
    // the sample indices [wf, wl].
    static brs1_xy_point estimate_tangent(const std::vector<brs1_lcd_xy_point>& s, size_t wf, size_t wl, size_t p,
                                          float pt);

    // Least-squares segment of degree d through s[f..l] (inclusive) with end tangents t0 and t1
    // ((0, 0): free); writes d + 1 control points.
    static void fit_segment(const std::vector<brs1_lcd_xy_point>& s, size_t f, size_t l, int d, brs1_xy_point t0,
                            brs1_xy_point t1, brs1_xy_point* out);

    // Whether every sample of s[f..l] lies within pt of the segment q[0..d].
    static bool fit_acceptable1(const std::vector<brs1_lcd_xy_point>& s, size_t f, size_t l, const brs1_xy_point* q,
                                int d, float pt);

    // q holds k + 1 points of degree k and room for d + 1; raises them to degree d in place.
    static void raise_degree(brs1_xy_point* q, int k, int d);

    // Steps needed over the segment [f, l) of control points for a flatness or length tolerance.
    static int flatness_size(const brs1_xy_point* f, const brs1_xy_point* l, float tolerance);
    static int length_size(const brs1_xy_point* f, const brs1_xy_point* l, float tolerance);

    static brs1_xy_point evaluate(const brs1_xy_point* f, const brs1_xy_point* l, float t);
    static brs1_xy_point derivative(const brs1_xy_point* f, const brs1_xy_point* l, float t);
    // Bernstein basis values B_0 .. B_m at t.
    static void bernstein(int m, float t, float* out);

private:
    std::vector<brs1_xy_point> _p;
    int _d;
};
