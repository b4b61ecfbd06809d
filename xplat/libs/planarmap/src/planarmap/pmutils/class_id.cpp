/*
 * Builds class identities by multiplying a base identity by a prime not handed out before, so that
 * a remainder of zero reveals descent.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/class_id.h"

#include <atomic>
#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

constexpr unsigned kPrimes[] = {2,   3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,
                                41,  43,  47,  53,  59,  61,  67,  71,  73,  79,  83,  89,
                                97,  101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151,
                                157, 163, 167, 173, 179, 181, 191, 193, 197, 199};
constexpr unsigned kPrimeCount = sizeof(kPrimes) / sizeof(kPrimes[0]);

// Classes take their identities the first time they are used, possibly on two threads at once.
std::atomic<unsigned> gNextPrime{0};

}  // namespace

unsigned ClassIDConcat(unsigned a, unsigned b) {
  // The 64-bit product lets the check see an overflow before narrowing.
  const uint64_t product = uint64_t(a) * uint64_t(b);
  SSAssert(product <= 0xFFFFFFFFu, "class identity overflow");
  return unsigned(product);
}

unsigned NewClassID(unsigned base) {
  // The atomic increment gives concurrent callers different primes. If the first call has base 1
  // it returns 2, and a following call with base 2 returns 6.
  const unsigned next = gNextPrime++;
  SSAssert(next < kPrimeCount, "too many classes");
  return ClassIDConcat(base, kPrimes[next]);
}
