#pragma once
// Random bytes from the system's random source, the one source every secret the program makes draws on
// (UUIDs, the sign-in's state and redirect path). Tests can take it away to see what the program does then.

#include <cstddef>
#include <functional>

namespace ns {

// Fills `size` bytes; false when the system gives none (the bytes are then not to be used).
bool fillRandomBytes(void* bytes, std::size_t size);

// Replaces the system's source (nullptr: the system's again).
void setRandomSourceForTesting(std::function<bool(void*, std::size_t)> source);

}  // namespace ns
