/*
 * Smooths point sequences in place, either directly on the points or in a sine spectrum, and can
 * lengthen a sequence by inserting midpoints. The spectral path subtracts the chord, transforms
 * what is left, derives a cut-off from the energy of the coefficients, attenuates those above it
 * and undoes both transforms in reverse order. The direct path repeats a neighbour-averaging pass
 * with two alternating weights. No state survives a call, but the end points of an open curve
 * carry the chord from the forward to the inverse step, so they must not change in between.
 */
#include "xplat/libs/brspt/src/brs1_xy_filter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "xplat/libs/brspt/src/brs1_assertion.h"
#include "xplat/libs/brspt/src/brs1_fourier_transform.h"

namespace {

const char* const filter_unit = "xplat/libs/brspt/src/brs1_xy_filter";

brs1_xy_point midpoint(brs1_xy_point a, brs1_xy_point b) { return 0.5f * (a + b); }

// The sine transform of [f, l) in place: the odd extension of the interior values, transformed,
// gives the coefficients as the imaginary parts. The same step is its own inverse.
void sine_transform(brs1_xy_point* f, brs1_xy_point* l) {
    const long n = l - f;
    // The odd extension of n points has period 2(n - 1), so n must be one more than a power of
    // two: n = 5 gives 8.
    const long big_n = 2 * (n - 1);
    // The FFT needs a power-of-two length; anything else would index outside its buffer.
    BRS1_REQUIRE((big_n & (big_n - 1)) == 0, "(N & (N - 1)) == 0", filter_unit);
    std::vector<std::complex<float>> xs(big_n), ys(big_n);
    // For n = 5, slots 1 to 3 hold the values, slots 7 to 5 their negatives, and slots 0 and 4
    // stay zero. The end points are neither read nor written.
    for (long i = 1; i < n - 1; ++i) {
        xs[i] = {f[i].x, 0};
        xs[big_n - i] = {-f[i].x, 0};
        ys[i] = {f[i].y, 0};
        ys[big_n - i] = {-f[i].y, 0};
    }
    brs1_fourier_transform::transform(xs.data(), xs.data() + big_n);
    brs1_fourier_transform::transform(ys.data(), ys.data() + big_n);
    const long count = n - 2;
    BRS1_REQUIRE(count == (l - 1) - (f + 1), "n == l - f", filter_unit);
    for (long i = 1; i < n - 1; ++i) f[i] = {xs[i].imag(), ys[i].imag()};
}

void check_transform_range(const brs1_xy_point* f, const brs1_xy_point* l, bool open) {
    BRS1_REQUIRE(open, "false", filter_unit);
    const long n = l - f;
    BRS1_REQUIRE(0 < n, "0 < n", filter_unit);
    BRS1_REQUIRE(1 < n, "1 < n", filter_unit);
}

}  // namespace

void brs1_xy_filter::up_sample(const brs1_xy_point* f, const brs1_xy_point* l, brs1_xy_point* r0, int m) {
    const long n = l - f;
    if (n == 0) {
        BRS1_REQUIRE(m == 0, "m == 0", filter_unit);
        return;
    }
    if (n == 1) {
        const brs1_xy_point only = *f;
        if (m > 0) std::fill(r0, r0 + m, only);
        return;
    }
    // The output is filled from the back, so r0 may equal f: every write then lands behind the
    // input still to be read.
    const long e = m - n;
    brs1_xy_point* r = r0 + m;
    brs1_xy_point last_written{};
    bool written = false;
    for (long k = e; k >= 1; --k) {
        // Splits the input at e evenly spaced indices, rounded to the nearest. With n = 5 and m =
        // 7 they are 3 and 1, which gives f0, mid, f1, f2, mid, f3, f4. Since l moves to each
        // split, the next one must be strictly smaller.
        const long c = static_cast<long>(
            std::floor(static_cast<float>(n - 1) * static_cast<float>(k) / static_cast<float>(e + 1) + 0.5f));
        BRS1_REQUIRE(0 < c && c < (l - f), "0 < c && c < (l - f)", filter_unit);
        if (f + c != l) {
            r = std::copy_backward(f + c, l, r);
            last_written = *r;
            written = true;
        }
        l = f + c;
        const brs1_xy_point inserted = midpoint(written ? last_written : f[c - 1], f[c - 1]);
        *--r = inserted;
        last_written = inserted;
        written = true;
    }
    // Fewer output slots than input points would write in front of the output.
    BRS1_REQUIRE(r - (l - f) == r0, "r == r0", filter_unit);
    std::copy_backward(f, l, r);
}

void brs1_xy_filter::gaussian_filter(brs1_xy_point* f, brs1_xy_point* l, float lambda, bool open) {
    const long n = l - f;
    if (n == 0) return;
    if (open) {
        if (n < 3) return;
        // Keeps the unfiltered left neighbour, because f[i - 1] has already been overwritten. For
        // x values 0, 4, 0 and lambda 0.5 the middle becomes 2.
        brs1_xy_point previous = f[0];
        for (long i = 1; i < n - 1; ++i) {
            const brs1_xy_point current = f[i];
            f[i] = current + lambda * (midpoint(previous, f[i + 1]) - current);
            previous = current;
        }
        return;
    }
    // The last point needs the original f[0] as its right neighbour, long after that slot has
    // changed.
    const brs1_xy_point first = f[0];
    brs1_xy_point previous = f[n - 1];
    for (long i = 0; i < n; ++i) {
        const brs1_xy_point current = f[i];
        const brs1_xy_point next = i + 1 < n ? f[i + 1] : first;
        f[i] = current + lambda * (midpoint(previous, next) - current);
        previous = current;
    }
}

void brs1_xy_filter::lambda_mu_filter(brs1_xy_point* f, brs1_xy_point* l, float kpb, float g, int n, bool open) {
    // Solves 1/lambda + 1/mu = kpb together with (1 - 2 lambda)(1 - 2 mu) = g, the gain of one
    // pair at the highest frequency. With 0 < kpb < 2 and g < 1, lambda is positive and mu
    // negative: kpb = 0.1 and g = 0.5 give about 0.356 and -0.369.
    const float d = std::sqrt((g - 1) * (kpb * (kpb * (g - 1) + 8) - 16));
    const float lambda = (kpb * (1 - g) - d) / (4 * (kpb - 2));
    const float mu = (kpb * (1 - g) + d) / (4 * (kpb - 2));
    // An odd n loses its last pass, since shrinking and re-expanding passes have to stay paired: n
    // = 5 runs two pairs.
    for (int pass = 0; pass < n / 2; ++pass) {
        gaussian_filter(f, l, lambda, open);
        gaussian_filter(f, l, mu, open);
    }
}

void brs1_xy_filter::low_pass_filter(brs1_xy_point* f, brs1_xy_point* l, float s, bool open) {
    const long n = l - f;
    if (n < 3) return;
    fourier_transform(f, l, open);
    std::vector<float> e(n);
    laplacian_eigenvalues(e.data(), static_cast<int>(n), open);
    const std::pair<float, float> cut = low_pass_filter_build(f, l, e.data(), s, open);
    low_pass_filter_apply(f, l, e.data(), cut);
    inverse_fourier_transform(f, l, open);
}

void brs1_xy_filter::fourier_transform(brs1_xy_point* f, brs1_xy_point* l, bool open) {
    check_transform_range(f, l, open);
    dc_transform(f, l);
    sine_transform(f, l);
}

void brs1_xy_filter::inverse_fourier_transform(brs1_xy_point* f, brs1_xy_point* l, bool open) {
    check_transform_range(f, l, open);
    sine_transform(f, l);
    inverse_dc_transform(f, l);
}

void brs1_xy_filter::laplacian_eigenvalues(float* out, int n, bool open) {
    BRS1_REQUIRE(n > 0, "n > 0", filter_unit);
    const float pi = 3.14159265358979f;
    if (open) {
        // Entry i belongs to sine coefficient i: n = 5 gives 0, 0.29, 1, 1.71, and then 0 for the
        // end point, which the filter must leave in place.
        for (int i = 0; i + 1 < n; ++i)
            out[i] = n > 1 ? 1 - std::cos(pi * static_cast<float>(i) / static_cast<float>(n - 1)) : 0;
        out[n - 1] = 0;
        return;
    }
    // Entries come in pairs of equal frequency: for n = 5 the frequencies are 0, 1, 1, 2, 2.
    for (int i = 0; i < n; ++i)
        out[i] = 1 - std::cos(2 * pi / static_cast<float>(n) * static_cast<float>((i + 1) / 2));
}

std::pair<float, float> brs1_xy_filter::low_pass_filter_build(const brs1_xy_point* f, const brs1_xy_point* l,
                                                              const float* e, float s, bool open) {
    BRS1_REQUIRE(open, "false", filter_unit);
    const long n = l - f;
    auto energy = [&](long i) { return f[i].x * f[i].x + f[i].y * f[i].y; };
    float total = 0;
    for (long i = 1; i < n - 1; ++i) total += energy(i);
    const float kept = (1 - s) * total;
    float sum = 0;
    for (long k = 1; k < n - 1; ++k) {
        const float ck = energy(k);
        // Strictly past the kept share: a curve without detail, or s = 0, keeps everything.
        if (sum + ck <= kept) {
            sum += ck;
            continue;
        }
        sum += ck;
        // Share of this coefficient's energy that still fits. Energies 6, 3, 1 with s = 0.2 keep
        // 8; the second brings the sum to 9, so two thirds of it fit and r is about 0.82.
        const float remaining = 1 - (sum - kept) / ck;
        float r = std::sqrt(std::max(remaining, 0.0f));
        // This floor is 10 dB of attenuation, which the roll-off reaches exactly one eigenvalue
        // step past the cut-off. It therefore holds the cut-off between e[k - 1] and e[k]. The
        // negated test also replaces a NaN.
        if (!(r >= 0.31622776f)) r = 0.31622776f;
        const float step = e[k] - e[k - 1];
        const float rolloff = 10 / (step * step);
        // Inverts the attenuation formula of low_pass_filter_apply, so that coefficient k is
        // scaled by exactly r there.
        const float cutoff = e[k] - std::sqrt(-20 * std::log10(r) / rolloff);
        return {cutoff, rolloff};
    }
    // No eigenvalue exceeds 2, so this cut-off lets everything pass.
    return {2.0f, 0.0f};
}

void brs1_xy_filter::low_pass_filter_apply(brs1_xy_point* f, brs1_xy_point* l, const float* e,
                                           std::pair<float, float> cut) {
    const auto [cutoff, rolloff] = cut;
    const long n = l - f;
    for (long i = 0; i < n; ++i) {
        if (e[i] <= cutoff) continue;
        const float over = e[i] - cutoff;
        const float decibels = rolloff * over * over;
        // Beyond 1000 dB the factor is below 10^-50, too small for a float, so the result is set
        // to zero directly.
        f[i] = decibels > 1000 ? brs1_xy_point{0, 0} : std::pow(10.0f, -decibels / 20) * f[i];
    }
}

void brs1_xy_filter::dc_transform(brs1_xy_point* f, brs1_xy_point* l) {
    const long n = l - f;
    if (n < 3) return;
    const brs1_xy_point p0 = f[0];
    const brs1_xy_point chord = f[n - 1] - p0;
    // Only interior points change, so the chord can be rebuilt later from the same two ends. For x
    // values 0, 3, 4 the middle becomes 3 - 2 = 1.
    for (long i = 1; i < n - 1; ++i)
        f[i] = f[i] - (p0 + (static_cast<float>(i) / static_cast<float>(n - 1)) * chord);
}

void brs1_xy_filter::inverse_dc_transform(brs1_xy_point* f, brs1_xy_point* l) {
    const long n = l - f;
    if (n < 3) return;
    const brs1_xy_point p0 = f[0];
    const brs1_xy_point chord = f[n - 1] - p0;
    for (long i = 1; i < n - 1; ++i)
        f[i] = f[i] + (p0 + (static_cast<float>(i) / static_cast<float>(n - 1)) * chord);
}
