#pragma once
// 2-D affine transforms: x' = m00*x + m01*y + tx, y' = m10*x + m11*y + ty.
// Core Graphics' (a, b, c, d, tx, ty) is (m00, m10, m01, m11, tx, ty): the middle two swap.

#include <algorithm>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/geom/matrix.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"

namespace geom {

template <class T = float>
struct Affinity : Matrix<2, T> {
    T tx = 0, ty = 0;

    constexpr Affinity() = default;
    constexpr Affinity(T a00, T a01, T a10, T a11, T x, T y) : Matrix<2, T>(a00, a01, a10, a11), tx(x), ty(y) {}

    static Affinity identity() {
        // One shared constant, built once (thread-safe static initialisation) and copied out.
        static const Affinity kIdentity(1, 0, 0, 1, 0, 0);
        return kIdentity;
    }
    static constexpr Affinity translation(T x, T y) { return Affinity(1, 0, 0, 1, x, y); }
    static constexpr Affinity scaling(T sx, T sy) { return Affinity(sx, 0, 0, sy, 0, 0); }

    // Applies `other` first, then this.
    constexpr Affinity operator*(const Affinity& other) const {
        Affinity r;
        this->mul(other, r);
        r.tx = this->m00 * other.tx + this->m01 * other.ty + tx;
        r.ty = this->m10 * other.tx + this->m11 * other.ty + ty;
        return r;
    }

    // No test for a zero determinant: a singular affinity gives infinities or NaNs.
    constexpr Affinity inverse() const {
        const T e = T(1) / (this->m00 * this->m11 - this->m01 * this->m10);
        Affinity r;
        r.m00 = this->m11 * e;
        r.m01 = -this->m01 * e;
        r.m10 = -this->m10 * e;
        r.m11 = this->m00 * e;
        r.tx = -(r.m00 * tx + r.m01 * ty);
        r.ty = -(r.m10 * tx + r.m11 * ty);
        return r;
    }

    constexpr Vector<2, T> apply(const Vector<2, T>& p) const {
        Vector<2, T> r;
        r[0] = this->m00 * p[0] + this->m01 * p[1] + tx;
        r[1] = this->m10 * p[0] + this->m11 * p[1] + ty;
        return r;
    }

    // The smallest axis-aligned box holding the mapped box. Emptiness is not preserved: the
    // empty box is mapped corner by corner like any other.
    constexpr Box<T> transform(const Box<T>& b) const {
        const T xs[4] = {this->m00 * b.x0 + this->m01 * b.y0, this->m00 * b.x1 + this->m01 * b.y0,
                         this->m00 * b.x0 + this->m01 * b.y1, this->m00 * b.x1 + this->m01 * b.y1};
        const T ys[4] = {this->m10 * b.x0 + this->m11 * b.y0, this->m10 * b.x1 + this->m11 * b.y0,
                         this->m10 * b.x0 + this->m11 * b.y1, this->m10 * b.x1 + this->m11 * b.y1};
        Box<T> r;
        r.x0 = std::min(std::min(xs[0], xs[1]), std::min(xs[2], xs[3])) + tx;
        r.x1 = std::max(std::max(xs[0], xs[1]), std::max(xs[2], xs[3])) + tx;
        r.y0 = std::min(std::min(ys[0], ys[1]), std::min(ys[2], ys[3])) + ty;
        r.y1 = std::max(std::max(ys[0], ys[1]), std::max(ys[2], ys[3])) + ty;
        return r;
    }

    // IEEE comparison of all six values: an affinity holding a NaN equals nothing.
    friend constexpr bool operator==(const Affinity& a, const Affinity& b) {
        return a.m00 == b.m00 && a.m01 == b.m01 && a.m10 == b.m10 && a.m11 == b.m11 && a.tx == b.tx &&
               a.ty == b.ty;
    }
};

}  // namespace geom
