/*
 * Computes an in-place complex FFT: a bit-reversal reordering, then butterfly passes of doubling
 * span, with a wrapper that scales the result by 1 / sqrt(count).
 */
#include "xplat/libs/brspt/src/brs1_fourier_transform.h"

#include <cmath>
#include <utility>

void brs1_fourier_transform::fourier(float* data, int n, int sign) {
    int j = 0;
    for (int i = 0; i < n; i += 2) {
        // Swapping only for j > i exchanges a pair once; a second swap would undo it.
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        int m = n / 2;
        // Adds one to j with the carry running from the top bit down: for n = 8, j goes 0, 4, 2,
        // 6.
        while (m >= 2 && j >= m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    const float two_pi = 6.28318530717959f;
    for (int span = 2; n > span; span *= 2) {
        const int step = span * 2;
        const float theta = static_cast<float>(sign) * (two_pi / static_cast<float>(span));
        const float half_sine = std::sin(0.5f * theta);
        // Equals cos(theta) - 1, in a form that keeps its precision for small theta.
        const float wpr = -2.0f * half_sine * half_sine;
        const float wpi = std::sin(theta);
        float wr = 1;
        float wi = 0;
        for (int m = 0; m < span; m += 2) {
            for (int i = m; i < n; i += step) {
                const int k = i + span;
                const float tempr = wr * data[k] - wi * data[k + 1];
                const float tempi = wr * data[k + 1] + wi * data[k];
                data[k] = data[i] - tempr;
                data[k + 1] = data[i + 1] - tempi;
                data[i] += tempr;
                data[i + 1] += tempi;
            }
            const float previous = wr;
            // Turns (wr, wi) by theta; wi needs the old wr, hence the saved copy.
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + previous * wpi + wi;
        }
    }
}

void brs1_fourier_transform::transform(std::complex<float>* first, std::complex<float>* last) {
    const int count = static_cast<int>(last - first);
    if (count == 0) return;
    fourier(reinterpret_cast<float*>(first), 2 * count, 1);
    const float norm = 1 / std::sqrt(static_cast<float>(count));
    for (auto* i = first; i != last; ++i) *i *= norm;
}
