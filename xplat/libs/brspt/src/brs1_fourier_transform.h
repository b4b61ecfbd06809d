#pragma once

#include <complex>

class brs1_fourier_transform {
public:
    // In-place radix-2 FFT of n / 2 complex values stored as n interleaved floats (real, imaginary);
    // n / 2 must be a power of two. The exponent's sign is `sign`.
    static void fourier(float* data, int n, int sign);

    // Unitary discrete Fourier transform (positive exponent) of [first, last).
    static void transform(std::complex<float>* first, std::complex<float>* last);
};
