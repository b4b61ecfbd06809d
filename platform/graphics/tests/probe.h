#pragma once
// Pixel probes for bitmap contexts, addressed in the context's y-up user space.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "platform/graphics/context.h"

namespace cg::testing {

using Rgba = std::array<std::uint8_t, 4>;

// The pixel whose square has its lower-left corner at (x, y) in default user space.
inline Rgba at(const BitmapContext& c, std::size_t x, std::size_t y) { return c.pixel(x, c.height() - 1 - y); }

inline bool near(const Rgba& a, const Rgba& b, int tolerance = 2) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    return true;
}

inline constexpr Rgba kClear{0, 0, 0, 0};
inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kGreen{0, 255, 0, 255};
inline constexpr Rgba kBlue{0, 0, 255, 255};
inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};

}  // namespace cg::testing

namespace std {
inline ostream& operator<<(ostream& os, const array<uint8_t, 4>& p) {
    return os << "rgba(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ", " << int(p[3]) << ")";
}
}  // namespace std
