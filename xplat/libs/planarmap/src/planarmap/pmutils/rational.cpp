/*
 * Compares and splits fractions exactly by cross multiplication in a type wide enough for the
 * products. Both comparison and flooring rely on positive denominators, which Rational64::Init
 * arranges by moving the sign to the numerator.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/rational.h"

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

// Floored division of exact wide integers; d > 0.
__int128 FloorDiv(__int128 n, __int128 d) {
  __int128 q = n / d;
  // C++ division truncates toward zero, so an inexact negative quotient is one too high: -7 / 2
  // gives -3 and becomes -4.
  if (n % d != 0 && n < 0) q -= 1;
  return q;
}

int Sign(__int128 v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int32_t ToInt32(__int128 v) {
  SSAssert(v >= INT32_MIN && v <= INT32_MAX, "value beyond 32 bits");
  return int32_t(v);
}

}  // namespace

uint32_t Rational32::FractValue(uint32_t& remainder) const {
  // Even INT32_MIN scales to exactly -2^63, which fits. For 1/3 the result is 0x55555555 with
  // remainder 1.
  const int64_t scaled = int64_t(num) * (int64_t(1) << 32);
  remainder = uint32_t(scaled % den);
  return uint32_t(uint64_t(scaled / den));
}

int Compare(const Rational32& a, const Rational32& b) {
  const int64_t left = int64_t(a.num) * b.den;
  const int64_t right = int64_t(b.num) * a.den;
  return left < right ? -1 : left > right ? 1 : 0;
}

void FloorAndRemainder(int k, Rational32& r, int& floor) {
  const __int128 product = __int128(int64_t(k) * r.num);
  const __int128 q = FloorDiv(product, r.den);
  floor = ToInt32(q);
  // For k = -1 and r = 1/4 the floor is -1 and r becomes 3/4, so the new numerator lies in [0,
  // den).
  r.num = ToInt32(product - q * r.den);
}

void Rational64::Init(Int64 numerator, Int64 denominator) {
  num = numerator;
  den = denominator;
  if (den.v < 0) {
    // INT64_MIN has no positive counterpart in 64 bits.
    SSAssert(den.v != INT64_MIN && num.v != INT64_MIN, "rational beyond 64 bits");
    num.v = -num.v;
    den.v = -den.v;
  }
}

uint32_t Rational64::FractValue(unsigned& exact) const {
  SSAssert(den.v > 0, "rational without a denominator");
  const __int128 scaled = __int128(num.v) * (__int128(1) << 32);
  const __int128 q = FloorDiv(scaled, den.v);
  exact = (scaled - q * den.v) == 0;
  // Keeping the low 32 bits drops the integer part: 5/4 gives 0x40000000, and -1/4 gives
  // 0xC0000000, which is 3/4.
  return uint32_t(uint64_t(q));
}

int Compare(const Rational64& a, const Rational64& b) {
  return Sign(__int128(a.num.v) * b.den.v - __int128(b.num.v) * a.den.v);
}

int Compare(const Rational64& a, const Rational32& b) {
  return Sign(__int128(a.num.v) * b.den - __int128(b.num) * a.den.v);
}

void FloorAndRemainder(int k, Rational64& r, int& floor) {
  SSAssert(r.den.v > 0, "rational without a denominator");
  const __int128 product = __int128(k) * r.num.v;
  const __int128 q = FloorDiv(product, r.den.v);
  floor = ToInt32(q);
  r.num.v = int64_t(product - q * r.den.v);
}
