/*
 * Arithmetic on two's complement word arrays, carried out in 64-bit steps so that carries and
 * borrows can be read from the upper half. Addition, subtraction and comparison walk sign-extended
 * words by their distance from the low end. Multiplication and division work on magnitudes and put
 * the signs back afterwards. Division also reverses the words to least significant first, as does
 * the shift, so an index there grows with the weight of the word.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/mpi.h"

#include <cstring>

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

uint32_t SignWord(const uint32_t* a) { return (a[0] & 0x80000000u) ? 0xFFFFFFFFu : 0u; }

// Word i counted from the least significant end of a sign-extended number.
uint32_t WordFromLow(const uint32_t* a, int n, int i) { return i < n ? a[n - 1 - i] : SignWord(a); }

bool IsZero(const uint32_t* a, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i]) return false;
  return true;
}

// Needs a non-zero w, since the steps add up to 31 at most. For w = 1 every step applies and the
// result is 31, the shift that brings the lowest bit to the top.
int LeadingZeros(uint32_t w) {
  // Halving steps of 16, 8, 4, 2 and 1 bits.
  int count = 0;
  for (int step = 16; step > 0; step /= 2) {
    if ((w >> (32 - step)) == 0) {
      count += step;
      w <<= step;
    }
  }
  return count;
}

void CheckLength(int n) { SSAssert(n > 0 && n <= kMpiMaxWords, "number too long"); }

}  // namespace

int mpiset(uint32_t* dst, int dn, const uint32_t* src, int sn) {
  if (dn >= sn) {
    // The sign is read before anything is written and the words move before the fill, so dst may
    // overlap src.
    const uint32_t sign = SignWord(src);
    std::memmove(dst + (dn - sn), src, sizeof(uint32_t) * sn);
    for (int i = 0; i < dn - sn; ++i) dst[i] = sign;
    return 0;
  }
  const int dropped = sn - dn;
  const uint32_t sign = SignWord(src + dropped);
  int overflow = 0;
  // This check must come before the move, which may overwrite the dropped words when the arrays
  // overlap. Dropping 0 in front of 0x80000000 counts as overflow, because the rest would read as
  // negative.
  for (int i = 0; i < dropped; ++i)
    if (src[i] != sign) overflow = 1;
  std::memmove(dst, src + dropped, sizeof(uint32_t) * dn);
  return overflow;
}

void mpineg(uint32_t* a, int n) {
  // Inverts and adds one, with the carry starting at 1. The most negative value maps to itself,
  // which read as unsigned is its correct magnitude; mpimul and mpidiv depend on that.
  uint32_t carry = 1;
  for (int i = n - 1; i >= 0; --i) {
    const uint64_t sum = uint64_t(~a[i]) + carry;
    a[i] = uint32_t(sum);
    carry = uint32_t(sum >> 32);
  }
}

int mpicmp(const uint32_t* a, int an, const uint32_t* b, int bn) {
  const int m = an > bn ? an : bn;
  for (int i = m - 1; i >= 0; --i) {
    const uint32_t wa = WordFromLow(a, an, i);
    const uint32_t wb = WordFromLow(b, bn, i);
    if (wa == wb) continue;
    // Just the top word carries a sign; lower words compare as unsigned. So -1 against 1 is
    // decided here as -1 < 1, not as 0xFFFFFFFF > 1.
    if (i == m - 1) return int32_t(wa) < int32_t(wb) ? -1 : 1;
    return wa < wb ? -1 : 1;
  }
  return 0;
}

void mpiadd(uint32_t* a, int an, const uint32_t* b, int bn) {
  if (an == 2 && bn == 2) {
    const uint64_t x = (uint64_t(a[0]) << 32) | a[1];
    const uint64_t y = (uint64_t(b[0]) << 32) | b[1];
    const uint64_t sum = x + y;
    a[0] = uint32_t(sum >> 32);
    a[1] = uint32_t(sum);
    return;
  }
  uint64_t carry = 0;
  for (int i = 0; i < an; ++i) {
    // The carry out of the top word is dropped, so the sum wraps modulo 2^(32 * an).
    const uint64_t sum = uint64_t(a[an - 1 - i]) + WordFromLow(b, bn, i) + carry;
    a[an - 1 - i] = uint32_t(sum);
    carry = sum >> 32;
  }
}

void mpisub(uint32_t* a, int an, const uint32_t* b, int bn) {
  if (an == 2 && bn == 2) {
    const uint64_t x = (uint64_t(a[0]) << 32) | a[1];
    const uint64_t y = (uint64_t(b[0]) << 32) | b[1];
    const uint64_t diff = x - y;
    a[0] = uint32_t(diff >> 32);
    a[1] = uint32_t(diff);
    return;
  }
  uint64_t borrow = 0;
  for (int i = 0; i < an; ++i) {
    // Kept in 64 bits because 0xFFFFFFFF plus a borrow is 2^32, which must still compare greater
    // than the word and borrow again.
    const uint64_t subtrahend = uint64_t(WordFromLow(b, bn, i)) + borrow;
    const uint32_t word = a[an - 1 - i];
    a[an - 1 - i] = uint32_t(word - subtrahend);
    borrow = subtrahend > word ? 1 : 0;
  }
}

void mpimuladd1u(uint32_t& hi, uint32_t& lo, uint32_t x, uint32_t y, uint32_t u, uint32_t v) {
  // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
  const uint64_t t = uint64_t(x) * y + u + v;
  hi = uint32_t(t >> 32);
  lo = uint32_t(t);
}

void mpimulsub1u(uint32_t& hi, uint32_t& lo, uint32_t x, uint32_t y, uint32_t u, uint32_t v) {
  const uint64_t t = uint64_t(x) * y + v;
  const uint32_t low = uint32_t(t);
  lo = u - low;
  // With u = 0, x = y = 1 and v = 0, lo wraps to 0xFFFFFFFF and hi becomes 1. The extra 1 cannot
  // overflow hi, since the largest possible product plus v has a low word of 0.
  hi = uint32_t(t >> 32) + (u < low ? 1u : 0u);
}

void mpimul1(uint32_t* out, int32_t x, int32_t y) {
  const uint64_t p = uint64_t(int64_t(x) * y);
  out[0] = uint32_t(p >> 32);
  out[1] = uint32_t(p);
}

void mpimul(uint32_t* out, uint32_t* a, int an, uint32_t* b, int bn) {
  const bool negA = (a[0] & 0x80000000u) != 0;
  const bool negB = (b[0] & 0x80000000u) != 0;
  // Negative operands are overwritten with their magnitudes and restored after the product, so
  // they must be writable, and a negative operand must not share storage with the other.
  if (negA) mpineg(a, an);
  if (negB) mpineg(b, bn);
  const int n = an + bn;
  for (int i = 0; i < n; ++i) out[i] = 0;
  // Schoolbook product of the magnitudes; out is most significant word first.
  for (int i = 0; i < an; ++i) {
    const uint32_t x = a[an - 1 - i];
    uint32_t carry = 0;
    for (int j = 0; j < bn; ++j) {
      uint32_t hi, lo;
      mpimuladd1u(hi, lo, x, b[bn - 1 - j], out[n - 1 - (i + j)], carry);
      out[n - 1 - (i + j)] = lo;
      carry = hi;
    }
    // Earlier rows have not reached this word, so the carry is stored rather than added.
    out[n - 1 - (i + bn)] = carry;
  }
  if (negA) mpineg(a, an);
  if (negB) mpineg(b, bn);
  if (negA != negB) mpineg(out, n);
}

int mpidiv1u(uint32_t& q, uint32_t& r, uint32_t hi, uint32_t lo, uint32_t d) {
  // hi < d is exactly the condition for the quotient to fit in 32 bits; it also catches d = 0.
  if (hi >= d) {
    q = 0;
    r = d;
    return 1;
  }
  const uint64_t n = (uint64_t(hi) << 32) | lo;
  q = uint32_t(n / d);
  r = uint32_t(n % d);
  return 0;
}

// Divides the magnitudes by schoolbook long division, one quotient word per step from the top, and
// then turns the truncated result into a floored one. The inputs are copied into local arrays and
// the outputs written at the end.
int mpidiv(uint32_t* quotient, uint32_t* remainder, const uint32_t* a, int n, const uint32_t* b, int bn) {
  CheckLength(n);
  CheckLength(bn);
  // Magnitudes, least significant word first: u has one word more for the normalisation.
  uint32_t u[kMpiMaxWords + 1] = {};
  uint32_t v[kMpiMaxWords] = {};
  uint32_t signedB[kMpiMaxWords];
  std::memcpy(signedB, b, sizeof(uint32_t) * bn);
  const bool negA = (a[0] & 0x80000000u) != 0;
  const bool negB = (b[0] & 0x80000000u) != 0;
  {
    uint32_t t[kMpiMaxWords];
    std::memcpy(t, a, sizeof(uint32_t) * n);
    if (negA) mpineg(t, n);
    for (int i = 0; i < n; ++i) u[i] = t[n - 1 - i];
    std::memcpy(t, b, sizeof(uint32_t) * bn);
    if (negB) mpineg(t, bn);
    for (int i = 0; i < bn; ++i) v[i] = t[bn - 1 - i];
  }
  int vn = bn;
  while (vn > 0 && v[vn - 1] == 0) --vn;
  // For a zero divisor the remainder is cleared and quotient is left untouched.
  if (vn == 0) {
    for (int i = 0; i < bn; ++i) remainder[i] = 0;
    return 0;
  }

  uint32_t q[kMpiMaxWords + 1] = {};  // magnitude of the quotient, least significant first
  const int qn = n >= vn ? n - vn + 1 : 0;
  if (qn > 0) {
    // Scaling both numbers by 2^s leaves the quotient unchanged and sets the divisor's top bit,
    // which keeps the estimates of quotient words below close to the true value.
    const int s = LeadingZeros(v[vn - 1]);
    // The guard also avoids shifting a 32-bit word by 32, which is undefined.
    if (s > 0) {
      for (int i = vn - 1; i > 0; --i) v[i] = (v[i] << s) | (v[i - 1] >> (32 - s));
      v[0] <<= s;
      u[n] = u[n - 1] >> (32 - s);
      for (int i = n - 1; i > 0; --i) u[i] = (u[i] << s) | (u[i - 1] >> (32 - s));
      u[0] <<= s;
    }
    if (vn == 1) {
      // The bits shifted out of the dividend are below 2^31 and v[0] is at least 2^31, so r starts
      // below the divisor and stays there; mpidiv1u therefore does not refuse a step.
      uint32_t r = u[n];
      for (int j = n - 1; j >= 0; --j) {
        uint32_t qj;
        mpidiv1u(qj, r, r, u[j], v[0]);
        q[j] = qj;
      }
      u[0] = r;
    } else {
      const uint64_t base = uint64_t(1) << 32;
      for (int j = n - vn; j >= 0; --j) {
        const uint64_t top = (uint64_t(u[j + vn]) << 32) | u[j + vn - 1];
        uint64_t qhat = top / v[vn - 1];
        uint64_t rhat = top % v[vn - 1];
        // The second divisor word corrects the estimate taken from the first. Testing qhat >= base
        // first keeps the product within 64 bits, and leaving once rhat reaches base keeps rhat <<
        // 32 from losing bits.
        while (qhat >= base || qhat * v[vn - 2] > ((rhat << 32) | u[j + vn - 2])) {
          --qhat;
          rhat += v[vn - 1];
          if (rhat >= base) break;
        }
        // Multiply back and subtract.
        uint32_t borrow = 0;
        for (int i = 0; i < vn; ++i) {
          uint32_t hi, lo;
          mpimulsub1u(hi, lo, uint32_t(qhat), v[i], u[i + j], borrow);
          u[i + j] = lo;
          borrow = hi;
        }
        const uint32_t topWord = u[j + vn];
        u[j + vn] = topWord - borrow;
        if (borrow > topWord) {
          // The estimate was one too large: add the divisor back.
          --qhat;
          uint64_t carry = 0;
          for (int i = 0; i < vn; ++i) {
            const uint64_t sum = uint64_t(u[i + j]) + v[i] + carry;
            u[i + j] = uint32_t(sum);
            carry = sum >> 32;
          }
          // The carry from adding back cancels the borrow, so the wrap to 32 bits is intended.
          u[j + vn] = uint32_t(u[j + vn] + carry);
        }
        q[j] = uint32_t(qhat);
      }
    }
    // The remainder is the low words of u, shifted back.
    if (s > 0) {
      for (int i = 0; i < vn - 1; ++i) u[i] = (u[i] >> s) | (u[i + 1] << (32 - s));
      u[vn - 1] >>= s;
    }
    // The single-word path leaves dividend words above u[0], and the copy into rs would pick them
    // up.
    for (int i = vn; i <= n; ++i) u[i] = 0;
  }

  // Signed results. The quotient gets one extra word on top to hold its sign.
  uint32_t qs[kMpiMaxWords + 2];
  const int qsn = qn + 1;
  for (int i = 0; i < qsn; ++i) qs[i] = i == 0 ? 0 : q[qn - i];
  uint32_t rs[kMpiMaxWords + 1];
  const int rsn = bn + 1;  // |remainder| < |b| fits bn words signed; one spare for the arithmetic
  for (int i = 0; i < rsn; ++i) rs[i] = (rsn - 1 - i) < (n + 1) ? u[rsn - 1 - i] : 0;
  if (negA) mpineg(rs, rsn);
  // Rounds toward minus infinity when the signs differ. For -7 / 2 the magnitudes give 3 and 1,
  // signed -3 and -1; the step makes them -4 and 1, and -4 * 2 + 1 = -7.
  if (negA != negB) {
    mpineg(qs, qsn);
    if (!IsZero(rs, rsn)) {
      const uint32_t one = 1;
      mpisub(qs, qsn, &one, 1);
      uint32_t bw[kMpiMaxWords + 1];
      mpiset(bw, rsn, signedB, bn);
      mpiadd(rs, rsn, bw, rsn);
    }
  }
  mpiset(remainder, bn, rs, rsn);
  // Drop the sign word when the next word carries the same sign.
  int start = 0;
  // A quotient of 5 shrinks from {0, 5} to one word, while {0, 0x80000000} keeps both, as the low
  // word alone would read as negative.
  if (qsn > 1 && qs[0] == SignWord(qs + 1)) start = 1;
  const int count = qsn - start;
  std::memcpy(quotient, qs + start, sizeof(uint32_t) * count);
  return count;
}

void mpiscl(uint32_t* a, int n, int s) {
  if (s == 0) return;
  CheckLength(n);
  uint32_t w[kMpiMaxWords];
  for (int i = 0; i < n; ++i) w[i] = a[n - 1 - i];  // least significant first
  const uint32_t sign = SignWord(a);
  uint32_t r[kMpiMaxWords];
  if (s > 0) {
    const int words = s / 32, bits = s % 32;
    for (int i = 0; i < n; ++i) {
      // s = 40 splits into one word and 8 bits: r[0] is 0, r[1] is w[0] << 8, and r[2] joins w[1]
      // << 8 with the top 8 bits of w[0].
      const int from = i - words;
      uint32_t lo = from >= 0 ? w[from] : 0;
      uint32_t below = from - 1 >= 0 ? w[from - 1] : 0;
      r[i] = bits ? (lo << bits) | (below >> (32 - bits)) : lo;
    }
  } else {
    const int shift = -s;
    const int words = shift / 32, bits = shift % 32;
    for (int i = 0; i < n; ++i) {
      const int from = i + words;
      // Filling with the sign makes the right shift round down: -3 with s = -1 gives -2.
      uint32_t lo = from < n ? w[from] : sign;
      uint32_t above = from + 1 < n ? w[from + 1] : sign;
      r[i] = bits ? (lo >> bits) | (above << (32 - bits)) : lo;
    }
  }
  for (int i = 0; i < n; ++i) a[i] = r[n - 1 - i];
}
