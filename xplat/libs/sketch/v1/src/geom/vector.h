#pragma once
// Points, displacements and RGBA colours: N floats stored contiguously.

#include <cstddef>
#include <type_traits>

namespace geom {

template <int N, class T = float>
struct Vector {
    static_assert(N > 0, "a vector has at least one element");

    T v[N] = {};

    constexpr Vector() = default;

    // Built from N doubles, each converted to T in order; a colour constant is written as the
    // four doubles red, green, blue, alpha.
    template <class... Rest,
              class = std::enable_if_t<sizeof...(Rest) == N - 1 && (std::is_arithmetic_v<Rest> && ...)>>
    constexpr Vector(double first, Rest... rest) : v{T(first), T(double(rest))...} {}

    constexpr T& operator[](int i) { return v[i]; }
    constexpr const T& operator[](int i) const { return v[i]; }

    constexpr T* data() { return v; }
    constexpr const T* data() const { return v; }

    friend constexpr bool operator==(const Vector& a, const Vector& b) {
        for (int i = 0; i < N; ++i)
            if (!(a.v[i] == b.v[i])) return false;
        return true;
    }

    friend constexpr Vector operator+(Vector a, const Vector& b) {
        for (int i = 0; i < N; ++i) a.v[i] += b.v[i];
        return a;
    }
    friend constexpr Vector operator-(Vector a, const Vector& b) {
        for (int i = 0; i < N; ++i) a.v[i] -= b.v[i];
        return a;
    }
    friend constexpr Vector operator*(Vector a, T s) {
        for (int i = 0; i < N; ++i) a.v[i] *= s;
        return a;
    }
    friend constexpr Vector operator*(T s, Vector a) { return a * s; }
};

using Point2f = Vector<2, float>;
using Color4f = Vector<4, float>;

}  // namespace geom
