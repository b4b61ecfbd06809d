#pragma once
// A JSON number as an unsigned whole number. A reply's number may be negative, not a number or beyond
// the output's range; converting such a double to an unsigned integer is undefined, and no value of the
// output would be true to it, so it gives none and the caller treats the entry as one of the wrong kind.

#include <limits>
#include <optional>

namespace assetra::nimbo {

template <class Unsigned>
std::optional<Unsigned> WholeNumberWithin(double value) {
    // 2^bits, exactly representable; every double below it truncates into range.
    constexpr double kBeyond = 2.0 * static_cast<double>(std::numeric_limits<Unsigned>::max() / 2 + 1);
    if (!(value >= 0.0) || !(value < kBeyond)) return std::nullopt;
    return static_cast<Unsigned>(value);
}

}  // namespace assetra::nimbo
