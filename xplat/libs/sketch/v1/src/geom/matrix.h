/*
 * Holds the four linear coefficients with their product and comparison; a default matrix is the
 * identity.
 */
#pragma once
// The 2x2 linear part of an affine transform, stored row by row.

namespace geom {

// Declared without a body, so a size that has no specialisation does not compile.
template <int N, class T = float>
struct Matrix;

template <class T>
struct Matrix<2, T> {
    T m00 = 1, m01 = 0, m10 = 0, m11 = 1;

    constexpr Matrix() = default;
    constexpr Matrix(T a00, T a01, T a10, T a11) : m00(a00), m01(a01), m10(a10), m11(a11) {}

    // result = this * other.
    constexpr void mul(const Matrix& other, Matrix& result) const {
        // All four sums are finished before result is written, so result may be this matrix or
        // other.
        const T r00 = m00 * other.m00 + m01 * other.m10;
        const T r01 = m00 * other.m01 + m01 * other.m11;
        const T r10 = m10 * other.m00 + m11 * other.m10;
        const T r11 = m10 * other.m01 + m11 * other.m11;
        result.m00 = r00;
        result.m01 = r01;
        result.m10 = r10;
        result.m11 = r11;
    }

    friend constexpr bool operator==(const Matrix& a, const Matrix& b) {
        return a.m00 == b.m00 && a.m01 == b.m01 && a.m10 == b.m10 && a.m11 == b.m11;
    }
};

}  // namespace geom
