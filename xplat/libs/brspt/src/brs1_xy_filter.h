#pragma once

#include <utility>

#include "xplat/libs/brspt/src/brs1_xy_point.h"

// Smoothing of sampled trajectories. Every routine works in place on [f, l); `open` keeps the
// end points of an open curve fixed, otherwise the sequence wraps around.
class brs1_xy_filter {
public:
    // Writes m points at r0: the input with midpoints inserted, spread evenly. The output may
    // overlap the input as long as it starts at or before it.
    static void up_sample(const brs1_xy_point* f, const brs1_xy_point* l, brs1_xy_point* r0, int m);

    // One Laplacian pass: every point moves by lambda towards the mean of its neighbours.
    static void gaussian_filter(brs1_xy_point* f, brs1_xy_point* l, float lambda, bool open);

    // Taubin smoothing with pass-band kpb, high-frequency gain g and n passes (n / 2 pairs).
    static void lambda_mu_filter(brs1_xy_point* f, brs1_xy_point* l, float kpb, float g, int n, bool open);

    // Spectral low-pass that keeps the share (1 - s) of the detail energy; open curves only.
    static void low_pass_filter(brs1_xy_point* f, brs1_xy_point* l, float s, bool open);

    // Orthonormal sine transform of the deviation from the chord; the end points stay.
    static void fourier_transform(brs1_xy_point* f, brs1_xy_point* l, bool open);
    static void inverse_fourier_transform(brs1_xy_point* f, brs1_xy_point* l, bool open);

    static void laplacian_eigenvalues(float* out, int n, bool open);

    // Returns (cut-off, roll-off) for the coefficients [f, l) with eigenvalues e.
    static std::pair<float, float> low_pass_filter_build(const brs1_xy_point* f, const brs1_xy_point* l,
                                                         const float* e, float s, bool open);
    static void low_pass_filter_apply(brs1_xy_point* f, brs1_xy_point* l, const float* e,
                                      std::pair<float, float> cut);

    // Removes and restores the chord from the first to the last point.
    static void dc_transform(brs1_xy_point* f, brs1_xy_point* l);
    static void inverse_dc_transform(brs1_xy_point* f, brs1_xy_point* l);
};
