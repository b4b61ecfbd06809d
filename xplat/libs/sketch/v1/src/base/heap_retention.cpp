#include "xplat/libs/sketch/v1/src/base/heap_retention.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace base {

void keepHeapBetweenStrokes() {
#if defined(__GLIBC__)
    // A fixed mapping threshold also stops the library from moving it on its own.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // Each growth of the heap asks for a little more than needed, so fewer calls grow it.
    mallopt(M_TOP_PAD, 4 << 20);
    // The first stroke would otherwise fault in every page it uses: a reserve is touched now, once,
    // and stays in the heap when freed.
    constexpr std::size_t kReserve = 24 << 20;
    if (void* reserve = std::malloc(kReserve)) {
        std::memset(reserve, 0, kReserve);
        // Keeps the compiler from dropping the writes to memory that is freed at once.
        asm volatile("" : : "r"(reserve) : "memory");
        std::free(reserve);
    }
#endif
}

}  // namespace base
