/*
 * Copies whole words only: the byte count is rounded down, so a 10-byte range moves 8 bytes.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_utils.h"

#include <cstdint>
#include <cstring>

namespace SSUtils {

void* BlockCopy(void* dst, void* dstEnd, void* src) {
  const size_t bytes = size_t(static_cast<char*>(dstEnd) - static_cast<char*>(dst)) & ~size_t(3);
  std::memmove(dst, src, bytes);
  return dst;
}

}  // namespace SSUtils
