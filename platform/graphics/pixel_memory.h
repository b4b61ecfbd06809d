#pragma once
// Memory for a whole picture's pixels.
//
// A picture of a screen at scale 2 is about 12 MiB: touched for the first time in small pages, that is some
// three thousand page faults, which cost more than drawing it. Buffers of 2 MiB or more are laid on huge
// page boundaries and the system is asked for huge pages there (it may decline: the memory is the same).

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cg {

struct PixelMemoryRelease {
    void operator()(std::uint8_t* bytes) const noexcept;
};
using PixelMemory = std::unique_ptr<std::uint8_t[], PixelMemoryRelease>;

// At least `bytes` bytes (uninitialised), or null when there is not that much memory. Released with
// releasePixelMemory (which PixelMemory does).
PixelMemory allocatePixelMemory(std::size_t bytes);
void releasePixelMemory(void* bytes) noexcept;

}  // namespace cg
