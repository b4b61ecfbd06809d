/*
 * Compares the exact integer routines with results worked out independently. Multi-word numbers
 * are two's complement with the most significant word first, and ToWords and FromWords translate
 * between that form and __int128, so products, sums, quotients and shifts can be checked against
 * built-in wide arithmetic. Fixed cases cover signs, carries and overflow, while random ones
 * spread over many bit lengths. Divisions too long for __int128 are tested by rebuilding the
 * dividend from quotient and remainder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pmutils/int_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/mpi.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/rational.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

using Words = std::vector<uint32_t>;

Words ToWords(__int128 v, int n) {
  Words w(n);
  // Fills from the last word, the lowest, upwards. The arithmetic shift keeps the sign, so -5 in
  // three words becomes two words of 0xFFFFFFFF and then 0xFFFFFFFB.
  for (int i = n - 1; i >= 0; --i) {
    w[i] = uint32_t(uint64_t(v));
    v >>= 32;  // arithmetic
  }
  return w;
}

__int128 FromWords(const uint32_t* w, int n) {
  // Starting from -1 supplies the sign bits above the given words: the single word 0xFFFFFFFB
  // gives -5 and not 4294967291. The loop shifts as unsigned so that bits may fall off the top.
  __int128 v = (w[0] & 0x80000000u) ? -1 : 0;
  for (int i = 0; i < n; ++i) v = (__int128)((unsigned __int128)v << 32) | w[i];
  return v;
}

__int128 FromWords(const Words& w) { return FromWords(w.data(), int(w.size())); }

__int128 FloorDiv(__int128 a, __int128 b) {
  // Built-in division drops the fraction, so an inexact quotient with operands of different sign
  // is one too high: -7 / 2 gives -3 and becomes -4. b must not be zero.
  __int128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q -= 1;
  return q;
}

TEST(IntGeometry, CrossProductsAreExact) {
  const int32_t big = 0x7FFFFFFF, small = INT32_MIN;
  struct Case {
    IVector a, b;
    int sign;
  };
  const Case cases[] = {
      {{big, 1}, {1, big}, 1},
      {{1, big}, {big, 1}, -1},
      {{big, big}, {big, big}, 0},
      {{small, small}, {small, small}, 0},
      {{small, big}, {big, small}, 1},   // 2^62 - (2^31-1)^2 > 0
      {{small, 0}, {0, small}, 1},
      {{small, 0}, {0, big}, -1},
      {{3, 4}, {6, 8}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CrossSign(c.a, c.b), c.sign) << c.a.x << "," << c.a.y;
    const __int128 exact = __int128(c.a.x) * c.b.y - __int128(c.a.y) * c.b.x;
    // The result fits 64 bits for all inputs: the two terms reach at most 2^62 and 2^62 - 2^31 in
    // the same direction, together 2^63 - 2^31.
    EXPECT_EQ(__int128((c.a % c.b).v), exact);
  }
  EXPECT_EQ((IVector{big, 1} % IVector{1, big}).v, int64_t(big) * big - 1);
  Int64 w(int64_t(0x123456789ABCDEF0));
  EXPECT_EQ(w.Lo(), 0x9ABCDEF0u);
  EXPECT_EQ(w.Hi(), 0x12345678);
}

TEST(IntGeometry, UnsignedCrossProduct) {
  EXPECT_EQ(UnsCrossProd({0xFFFFFFFFu, 0}, {0, 2}).v, int64_t(0xFFFFFFFFu) * 2);
  EXPECT_EQ(UnsCrossProd({0, 0xFFFFFFFFu}, {-3, 0}).v, int64_t(0xFFFFFFFFu) * 3);
  EXPECT_EQ(UnsCrossProd({5, 7}, {2, -3}).v, -15 - 14);
  // Beyond 64 bits: refused rather than wrapped.
  EXPECT_THROW(UnsCrossProd({0xFFFFFFFFu, 0xFFFFFFFFu}, {INT32_MAX, INT32_MIN}), CSSException);
}

TEST(IntGeometry, RangesAndDivision) {
  EXPECT_EQ(Compare(IRange{0, 5}, IRange{5, 9}), 0);
  EXPECT_EQ(Compare(IRange{0, 4}, IRange{5, 9}), -1);
  EXPECT_EQ(Compare(IRange{6, 9}, IRange{0, 5}), 1);
  EXPECT_EQ(Compare(IRange{0, 4}, 5), -1);
  EXPECT_EQ(Compare(IRange{0, 4}, -1), 1);
  EXPECT_EQ(Compare(IRange{0, 4}, 4), 0);
  IRange r{9, 2};
  EXPECT_EQ(r.OrderRange(), 1);
  EXPECT_EQ(r.low, 2);
  EXPECT_EQ(r.OrderRange(), 0);

  int q, rem;
  // This division cuts toward zero, so -7 / 2 leaves -3 and -1, unlike mpidiv, which rounds down.
  Divide(Int64(-7), 2, q, rem);
  EXPECT_EQ(q, -3);
  EXPECT_EQ(rem, -1);
  Divide(Int64(int64_t(1) << 40), 1 << 10, q, rem);
  EXPECT_EQ(q, 1 << 30);
  // The quotient would be 2^63, which fits neither int nor 64 signed bits; both outputs are then
  // zero.
  Divide(Int64(INT64_MIN), -1, q, rem);
  EXPECT_EQ(q, 0);
  EXPECT_EQ(rem, 0);
}

TEST(Rational, ThirtyTwoBit) {
  Rational32 half{1, 2};
  int floor = 0;
  // Multiplies the integer by the rational and splits the product: 3/2 becomes floor 1, and the
  // fraction 1/2 replaces the rational's value.
  FloorAndRemainder(3, half, floor);
  EXPECT_EQ(floor, 1);
  EXPECT_EQ(half.num, 1);
  EXPECT_EQ(half.den, 2);

  Rational32 third{1, 3};
  FloorAndRemainder(-2, third, floor);  // -2/3 = -1 + 1/3
  EXPECT_EQ(floor, -1);
  EXPECT_EQ(third.num, 1);

  uint32_t remainder = 0;
  EXPECT_EQ((Rational32{1, 2}).FractValue(remainder), 0x80000000u);
  EXPECT_EQ(remainder, 0u);
  EXPECT_EQ((Rational32{1, 3}).FractValue(remainder), 0x55555555u);
  EXPECT_EQ(remainder, 1u);

  EXPECT_EQ(Compare(Rational32{1, 3}, Rational32{2, 6}), 0);
  // Cross-multiplied, these differ by just 1: with n = INT32_MAX, n(n - 2) is (n - 1)^2 - 1.
  // Rounded products would lose that.
  EXPECT_EQ(Compare(Rational32{INT32_MAX, INT32_MAX - 1}, Rational32{INT32_MAX - 1, INT32_MAX - 2}), -1);
}

TEST(Rational, SixtyFourBit) {
  Rational64 r;
  EXPECT_EQ(r.num.v, 0);
  EXPECT_EQ(r.den.v, 0);
  r.Init(Int64(3), Int64(-7));
  EXPECT_EQ(r.num.v, -3);
  EXPECT_EQ(r.den.v, 7);
  Rational64 same;
  same.Init(Int64(-6), Int64(14));
  EXPECT_EQ(Compare(r, same), 0);
  EXPECT_EQ(Compare(r, Rational32{-1, 2}), 1);

  // Products beyond 64 bits still compare exactly.
  Rational64 a, b;
  a.Init(Int64(INT64_MAX), Int64(INT64_MAX - 1));
  b.Init(Int64(INT64_MAX - 1), Int64(INT64_MAX - 2));
  EXPECT_EQ(Compare(a, b), -1);
  EXPECT_EQ(Compare(b, a), 1);

  Rational64 f;
  f.Init(Int64(1), Int64(4));
  unsigned exact = 0;
  // Unlike in the 32-bit version, the output argument here is a flag for an exact result, not the
  // remainder.
  EXPECT_EQ(f.FractValue(exact), 0x40000000u);
  EXPECT_EQ(exact, 1u);
  f.Init(Int64(int64_t(1) << 40), Int64(3 * (int64_t(1) << 40)));
  EXPECT_EQ(f.FractValue(exact), 0x55555555u);
  EXPECT_EQ(exact, 0u);

  Rational64 big;
  big.Init(Int64(int64_t(5) << 40), Int64(int64_t(2) << 40));  // 5/2
  int floor = 0;
  FloorAndRemainder(-3, big, floor);  // -15/2 = -8 + 1/2
  EXPECT_EQ(floor, -8);
  EXPECT_EQ(big.num.v, int64_t(1) << 40);
  EXPECT_EQ(big.den.v, int64_t(2) << 40);
}

TEST(Mpi, FlooredDivisionSigns) {
  struct Case {
    int64_t a, b, q, r;
  };
  // The quotient rounds down and the remainder takes the divisor's sign: 7 / -2 gives -4 and -1,
  // since -4 * -2 - 1 = 7.
  const Case cases[] = {{-7, 2, -4, 1}, {7, -2, -4, -1}, {-7, -2, 3, -1}, {7, 2, 3, 1},
                        {-8, 2, -4, 0}, {0, 5, 0, 0},    {5, 7, 0, 5},    {-5, 7, -1, 2}};
  for (const Case& c : cases) {
    Words a = ToWords(c.a, 2), b = ToWords(c.b, 1);
    uint32_t q[4], r[1];
    // The result is the quotient's length in words, and the remainder has as many words as the
    // divisor. A zero divisor gives length 0, as the end of this test expects.
    const int qn = mpidiv(q, r, a.data(), 2, b.data(), 1);
    ASSERT_GT(qn, 0);
    EXPECT_EQ(FromWords(q, qn), c.q) << c.a << "/" << c.b;
    EXPECT_EQ(FromWords(r, 1), c.r) << c.a << "/" << c.b;
  }
  Words a = ToWords(9, 1), zero = ToWords(0, 2);
  uint32_t q[3], r[2];
  EXPECT_EQ(mpidiv(q, r, a.data(), 1, zero.data(), 2), 0);
}

TEST(Mpi, QuotientGainsASignWordWhenNeeded) {
  // 2^31 / 1 needs a zero word in front to stay positive.
  Words a = ToWords(int64_t(1) << 31, 2), one = ToWords(1, 1);
  uint32_t q[4], r[1];
  const int qn = mpidiv(q, r, a.data(), 2, one.data(), 1);
  EXPECT_EQ(FromWords(q, qn), __int128(1) << 31);
  Words minusOne = ToWords(-1, 1), most = ToWords(INT32_MIN, 1);
  const int qm = mpidiv(q, r, most.data(), 1, minusOne.data(), 1);
  // -2^31 / -1 is 2^31, which as a signed number needs one word more than the dividend had.
  EXPECT_EQ(qm, 2);
  EXPECT_EQ(FromWords(q, qm), __int128(1) << 31);
}

TEST(Mpi, SetReportsOverflow) {
  Words twoTo32 = ToWords(int64_t(1) << 32, 2), minusOne = ToWords(-1, 2), small = ToWords(-5, 1);
  uint32_t one[1], three[3];
  EXPECT_EQ(mpiset(one, 1, twoTo32.data(), 2), 1);
  EXPECT_EQ(mpiset(one, 1, minusOne.data(), 2), 0);
  EXPECT_EQ(one[0], 0xFFFFFFFFu);
  Words top = ToWords(0x80000000ll, 2);  // 2^31 does not fit one signed word
  EXPECT_EQ(mpiset(one, 1, top.data(), 2), 1);
  EXPECT_EQ(mpiset(three, 3, small.data(), 1), 0);
  EXPECT_EQ(FromWords(three, 3), -5);
}

TEST(Mpi, HelpersTable) {
  uint32_t hi, lo;
  // The largest possible case: (2^32 - 1)^2 + 2 * (2^32 - 1) = 2^64 - 1, so the product and both
  // addends just fit the two words.
  mpimuladd1u(hi, lo, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
  EXPECT_EQ(hi, 0xFFFFFFFFu);
  EXPECT_EQ(lo, 0xFFFFFFFFu);
  mpimulsub1u(hi, lo, 2, 3, 5, 0);  // 5 - 6 = -1: borrow one
  EXPECT_EQ(lo, 0xFFFFFFFFu);
  EXPECT_EQ(hi, 1u);
  uint32_t out[2];
  mpimul1(out, INT32_MIN, INT32_MIN);
  EXPECT_EQ(FromWords(out, 2), __int128(1) << 62);
  mpimul1(out, -3, 7);
  EXPECT_EQ(FromWords(out, 2), -21);
  uint32_t q, r;
  // The quotient of 5 * 2^32 by 5 would be 2^32, one too large for a word, so the call reports 1.
  // The high word has to be below the divisor for the quotient to fit.
  EXPECT_EQ(mpidiv1u(q, r, 5, 0, 5), 1);
  EXPECT_EQ(q, 0u);
  EXPECT_EQ(r, 5u);
  EXPECT_EQ(mpidiv1u(q, r, 1, 0, 3), 0);
  EXPECT_EQ(q, 0x55555555u);
  EXPECT_EQ(r, 1u);
  Words a = ToWords(-5, 2);
  mpiscl(a.data(), 2, -1);
  EXPECT_EQ(FromWords(a), -3);
  a = ToWords(3, 2);
  mpiscl(a.data(), 2, 40);
  EXPECT_EQ(FromWords(a), __int128(3) << 40);
  // The total shift is now 63, so of the value 3 only its lowest bit survives, as the sign bit.
  mpiscl(a.data(), 2, 23);  // bits beyond the two words are lost
  EXPECT_EQ(FromWords(a), __int128(INT64_MIN));
}

// Random numbers whose magnitudes spread over every bit length, with the edge values mixed in.
__int128 RandomValue(std::mt19937_64& rng, int words) {
  const int bits = 32 * words;
  switch (rng() % 8) {
    case 0: return 0;
    case 1: return -1;
    case 2: return (__int128)(~(((unsigned __int128)1 << (bits - 1)) - 1));  // most negative
    case 3: return (__int128)(((unsigned __int128)1 << (bits - 1)) - 1);     // most positive
    default: break;
  }
  // Picks a bit length first, so that small numbers are not rare. It stays below bits, which keeps
  // the sign bit clear and lets -s be formed without overflow.
  const int length = 1 + int(rng() % (bits - 1));
  unsigned __int128 v = ((unsigned __int128)rng() << 64) | rng();
  if (length < 128) v &= (((unsigned __int128)1 << length) - 1);
  __int128 s = (__int128)v;
  s &= (__int128)(((unsigned __int128)1 << (bits - 1)) - 1);
  return (rng() & 1) ? -s : s;
}

TEST(Mpi, RandomCrossCheckAgainstWideIntegers) {
  std::mt19937_64 rng(12345);
  for (int round = 0; round < 20000; ++round) {
    const int an = 1 + int(rng() % 3), bn = 1 + int(rng() % (4 - an));
    const __int128 x = RandomValue(rng, an), y = RandomValue(rng, bn);
    Words a = ToWords(x, an), b = ToWords(y, bn);

    // Product: an + bn <= 4 words always fits.
    Words product(an + bn);
    mpimul(product.data(), a.data(), an, b.data(), bn);
    ASSERT_EQ(FromWords(product), x * y) << round;
    ASSERT_EQ(FromWords(a), x);  // operands restored
    ASSERT_EQ(FromWords(b), y);

    const int cmp = mpicmp(a.data(), an, b.data(), bn);
    ASSERT_EQ(cmp, x < y ? -1 : x > y ? 1 : 0);

    // Sum and difference in four words.
    Words sum = ToWords(x, 4), diff = ToWords(x, 4);
    mpiadd(sum.data(), 4, b.data(), bn);
    mpisub(diff.data(), 4, b.data(), bn);
    ASSERT_EQ(FromWords(sum), x + y);
    ASSERT_EQ(FromWords(diff), x - y);

    // Floored division of a four-word dividend.
    const __int128 dividend = RandomValue(rng, 4);
    // Leaves out zero divisors and -2^127 / -1, whose quotient 2^127 does not fit the __int128
    // used as reference.
    if (y != 0 && !(y == -1 && dividend == (__int128)((unsigned __int128)1 << 127))) {
      Words d = ToWords(dividend, 4);
      uint32_t q[6], r[4];
      const int qn = mpidiv(q, r, d.data(), 4, b.data(), bn);
      ASSERT_GT(qn, 0);
      ASSERT_EQ(FromWords(q, qn), FloorDiv(dividend, y)) << round;
      __int128 expected = dividend % y;
      // The built-in remainder follows the dividend's sign; adding y turns it into the floored
      // one, as -7 % 2 = -1 becomes 1.
      if (expected != 0 && ((expected < 0) != (y < 0))) expected += y;
      ASSERT_EQ(FromWords(r, bn), expected) << round;
      ASSERT_EQ(FromWords(d), dividend);
    }

    // Scaling both ways.
    const int s = int(rng() % 100) - 50;
    Words scaled = ToWords(x, 4);
    mpiscl(scaled.data(), 4, s);
    if (s >= 0) {
      ASSERT_EQ(FromWords(scaled), (__int128)((unsigned __int128)x << s));
    } else {
      ASSERT_EQ(FromWords(scaled), x >> -s);
    }

    // Narrowing reports overflow exactly when the value does not fit.
    Words narrow(1);
    const int overflow = mpiset(narrow.data(), 1, a.data(), an);
    ASSERT_EQ(overflow, (x < INT32_MIN || x > INT32_MAX) ? 1 : 0);
  }
}

TEST(Mpi, LongDivisionReconstructsTheDividend) {
  // Beyond 128 bits: q * b + r must give a back, with 0 <= r < |b| in b's sign.
  std::mt19937_64 rng(99);
  for (int round = 0; round < 3000; ++round) {
    const int n = 1 + int(rng() % 12), bn = 1 + int(rng() % 8);
    Words a(n), b(bn);
    for (auto& w : a) w = uint32_t(rng());
    for (auto& w : b) w = uint32_t(rng());
    if (rng() % 3 == 0) b[0] = (rng() & 1) ? 0 : 0xFFFFFFFFu;  // short divisors in long form
    bool zero = true;
    for (auto w : b) zero = zero && w == 0;
    // A one-word divisor can have become zero above, and there is then no quotient to rebuild
    // from.
    if (zero) continue;
    uint32_t q[kMpiMaxWords + 2], r[kMpiMaxWords];
    const int qn = mpidiv(q, r, a.data(), n, b.data(), bn);
    ASSERT_GT(qn, 0);
    ASSERT_LE(qn, n + 1);
    // Reconstruct in enough words.
    const int wide = qn + bn;
    Words back(wide);
    mpimul(back.data(), q, qn, b.data(), bn);
    // One word more than the product has, so adding the remainder cannot overflow.
    Words full(wide + 1);
    mpiset(full.data(), wide + 1, back.data(), wide);
    mpiadd(full.data(), wide + 1, r, bn);
    ASSERT_EQ(mpicmp(full.data(), wide + 1, a.data(), n), 0) << round;
    // Remainder: 0 or the sign of b, and smaller than b in magnitude.
    Words zeroWord(1, 0);
    const int rs = mpicmp(r, bn, zeroWord.data(), 1);
    const bool negB = (b[0] & 0x80000000u) != 0;
    if (rs != 0) {
      ASSERT_EQ(rs < 0, negB);
    }
    Words absR(r, r + bn), absB(b);
    if ((absR[0] & 0x80000000u) != 0) mpineg(absR.data(), bn);
    if (negB) mpineg(absB.data(), bn);
    Words absR1(bn + 1), absB1(bn + 1);
    mpiset(absR1.data(), bn + 1, absR.data(), bn);
    // mpiset extended the sign; clearing the top word makes the rest read as unsigned. This
    // matters for a value such as 0x80000000, which negates to itself and must count as 2^31, not
    // -2^31.
    absR1[0] = 0;
    mpiset(absB1.data(), bn + 1, absB.data(), bn);
    absB1[0] = 0;
    // After negation of the most negative value, the words read as unsigned.
    ASSERT_LT(mpicmp(absR1.data(), bn + 1, absB1.data(), bn + 1), 0);
  }
}

}  // namespace
