#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_utils.h"

#include <cstdint>
#include <cstring>

namespace SSUtils {

int Max(int a, int b, int c) {
  int m = a > b ? a : b;
  return m > c ? m : c;
}

int CeilLog2(int a) {
  if (a <= 1) return 0;
  return CeilLog2Uns(unsigned(a));
}

int CeilLog2Uns(unsigned a) {
  int k = 0;
  uint64_t power = 1;
  while (power < a) {
    power <<= 1;
    ++k;
  }
  return k;
}

int FloorLog2(int a) {
  if (a <= 0) return -1;
  int k = 0;
  while (k < 30 && (1 << (k + 1)) <= a) ++k;
  return k;
}

void* BlockCopy(void* dst, void* dstEnd, void* src) {
  const size_t bytes = size_t(static_cast<char*>(dstEnd) - static_cast<char*>(dst)) & ~size_t(3);
  std::memmove(dst, src, bytes);
  return dst;
}

}  // namespace SSUtils
