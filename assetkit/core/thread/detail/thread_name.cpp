/*
 * Reads and sets the calling thread's name through pthread, shortening it first because Linux
 * refuses a longer name outright.
 */
#include "assetkit/core/thread/detail/thread_name.h"

#include <pthread.h>

#include <cstddef>

namespace assetra::thread::detail {

namespace {

constexpr std::size_t kMaximumNameBytes = 15;

std::string Shortened(const std::string& name) {
    if (name.size() <= kMaximumNameBytes) return name;
    // With 14 ASCII bytes before a two-byte character, byte 15 is a continuation byte, so end
    // drops to 14 and the whole character goes.
    std::size_t end = kMaximumNameBytes;
    // Never leave half of a UTF-8 sequence behind.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

}  // namespace

std::string GetThreadName() {
    char buffer[kMaximumNameBytes + 1] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) return {};
    return buffer;
}

void SetThreadName(const std::string& name) { pthread_setname_np(pthread_self(), Shortened(name).c_str()); }

bool SetThreadName(const char* name, std::string& previous) {
    if (name == nullptr) return false;
    // Read before renaming, so the caller can restore it.
    previous = GetThreadName();
    SetThreadName(std::string(name));
    return true;
}

}  // namespace assetra::thread::detail
