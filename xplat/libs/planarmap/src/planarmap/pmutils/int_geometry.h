#pragma once

#include <compare>
#include <cstdint>

// Exact integer geometry on the planar map's grid.

// A signed 64-bit integer (low word first in memory on the machines we build for).
struct Int64 {
  int64_t v = 0;

  constexpr Int64() = default;
  constexpr Int64(int64_t value) : v(value) {}

  constexpr uint32_t Lo() const { return uint32_t(uint64_t(v)); }
  constexpr int32_t Hi() const { return int32_t(v >> 32); }
  constexpr int Sign() const { return v < 0 ? -1 : v > 0 ? 1 : 0; }

  friend constexpr bool operator==(Int64 a, Int64 b) { return a.v == b.v; }
  friend constexpr auto operator<=>(Int64 a, Int64 b) { return a.v <=> b.v; }
};

struct IVector {
  int32_t x = 0;
  int32_t y = 0;
};

struct UnsVector {
  uint32_t x = 0;
  uint32_t y = 0;
};

// A closed range of integers.
struct IRange {
  int32_t low = 0;
  int32_t high = 0;

  // Swaps the bounds when they are reversed; returns 1 when it did.
  int OrderRange();
};

// -1 when a lies wholly below b, 1 when wholly above, 0 when they overlap (touching overlaps).
int Compare(IRange a, IRange b);
// -1 when the range lies below v, 1 when above, 0 when it holds v.
int Compare(IRange r, int v);

// The exact cross product a.x * b.y - a.y * b.x.
Int64 operator%(IVector a, IVector b);
// The same with a's components unsigned. Raises an assertion failure when the exact value does not
// fit in 64 bits (it can, by up to one bit, for the largest operands).
Int64 UnsCrossProd(UnsVector a, IVector b);
// The sign of a.x * b.y - a.y * b.x.
int CrossSign(IVector a, IVector b);

// 64-bit by 32-bit division truncating toward zero: the low 32 bits of n / d, and n % d.
void Divide(const Int64& n, int d, int& quotient, int& remainder);
