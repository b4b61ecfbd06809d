/*
 * Range tests and exact integer arithmetic in which intermediates are widened before they can
 * overflow: 32-bit signed products go through int64_t, and products with an unsigned factor
 * through __int128.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/int_geometry.h"

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

int IRange::OrderRange() {
  if (high < low) {
    const int32_t t = low;
    low = high;
    high = t;
    return 1;
  }
  return 0;
}

int Compare(IRange a, IRange b) {
  if (a.high < b.low) return -1;
  if (b.high < a.low) return 1;
  return 0;
}

int Compare(IRange r, int v) {
  if (r.high < v) return -1;
  if (v < r.low) return 1;
  return 0;
}

Int64 operator%(IVector a, IVector b) {
  // Each product fits in 63 bits; the difference of two such products fits in 64.
  return Int64(int64_t(a.x) * b.y - int64_t(a.y) * b.x);
}

Int64 UnsCrossProd(UnsVector a, IVector b) {
  const __int128 value = __int128(a.x) * b.y - __int128(a.y) * b.x;
  SSAssert(value >= INT64_MIN && value <= INT64_MAX, "cross product beyond 64 bits");
  return Int64(int64_t(value));
}

int CrossSign(IVector a, IVector b) {
  // Comparing the products needs no subtraction, so the sign comes straight from two exact values.
  const int64_t left = int64_t(a.x) * b.y;
  const int64_t right = int64_t(a.y) * b.x;
  return left < right ? -1 : left > right ? 1 : 0;
}

void Divide(const Int64& n, int d, int& quotient, int& remainder) {
  SSAssert(d != 0, "division by zero");
  // n / d overflows only for INT64_MIN / -1, whose low word is 0 anyway.
  if (d == -1) {
    // Unsigned negation wraps instead of overflowing: n = 5 gives 0xFFFFFFFB, which reads as -5.
    quotient = int(uint32_t(0u - uint64_t(n.v)));
    remainder = 0;
    return;
  }
  // High quotient bits are dropped: n = 2^33 + 6 with d = 2 gives 2^32 + 3, stored as 3.
  quotient = int(uint32_t(uint64_t(n.v / d)));
  remainder = int(n.v % d);
}
