/*
 * Hands out uninitialised pixel buffers, plain malloc below 2 MiB and huge-page aligned above;
 * both kinds go back through free, so one release function serves them all.
 */
#include "platform/graphics/pixel_memory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace cg {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void PixelMemoryRelease::operator()(std::uint8_t* bytes) const noexcept { releasePixelMemory(bytes); }

void releasePixelMemory(void* bytes) noexcept { std::free(bytes); }

PixelMemory allocatePixelMemory(std::size_t bytes) {
    if (bytes < kHugePage) return PixelMemory(static_cast<std::uint8_t*>(std::malloc(bytes ? bytes : 1)));
    if (bytes > SIZE_MAX - kHugePage) return nullptr;
    // aligned_alloc wants a multiple of the alignment, so 3 MiB becomes 4 MiB; the check above
    // keeps this sum from wrapping.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (!memory) return nullptr;
#ifdef MADV_HUGEPAGE
    // Advice only: where huge pages are off or short, the pages stay small.
    ::madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return PixelMemory(static_cast<std::uint8_t*>(memory));
}

}  // namespace cg
