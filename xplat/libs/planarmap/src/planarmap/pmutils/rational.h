#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pmutils/int_geometry.h"

// A rational with a positive denominator.
struct Rational32 {
  int32_t num = 0;
  int32_t den = 1;

  // (num * 2^32) / den truncated: the fraction as 32-bit fixed point when 0 <= num < den.
  uint32_t FractValue(uint32_t& remainder) const;
};

int Compare(const Rational32& a, const Rational32& b);
// floor = floor(k * r), and r becomes its fractional part k * r - floor.
void FloorAndRemainder(int k, Rational32& r, int& floor);

struct Rational64 {
  Int64 num;
  Int64 den;

  Rational64() = default;  // 0 / 0
  // Keeps the denominator positive by negating both when it is negative.
  void Init(Int64 numerator, Int64 denominator);

  // num * 2^32 / den as 32-bit fixed point; exact tells whether nothing was left over.
  uint32_t FractValue(unsigned& exact) const;
};

int Compare(const Rational64& a, const Rational64& b);
int Compare(const Rational64& a, const Rational32& b);
void FloorAndRemainder(int k, Rational64& r, int& floor);
