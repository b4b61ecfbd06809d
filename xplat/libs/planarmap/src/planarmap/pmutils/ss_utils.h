#pragma once

#include <bit>

namespace SSUtils {

// The flatness estimates call these for every curve piece, so they live here to be inlined.
inline int Max(int a, int b, int c) {
  const int m = a > b ? a : b;
  return m > c ? m : c;
}

// Smallest k with 2^k >= a; 0 for a <= 1.
inline int CeilLog2Uns(unsigned a) { return a <= 1 ? 0 : std::bit_width(a - 1); }
inline int CeilLog2(int a) { return a <= 1 ? 0 : CeilLog2Uns(unsigned(a)); }
// Largest k with 2^k <= a; -1 for a <= 0.
inline int FloorLog2(int a) { return a <= 0 ? -1 : std::bit_width(unsigned(a)) - 1; }

// Copies the 32-bit words of [dst, dstEnd) from src; the ranges may overlap.
void* BlockCopy(void* dst, void* dstEnd, void* src);

}  // namespace SSUtils
