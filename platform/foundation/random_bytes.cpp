/*
 * Fills a caller's buffer from getrandom() unless a replacement source is set, which then answers
 * instead, failures included. Both public functions share one mutex-guarded slot holding that
 * replacement.
 */
#include "platform/foundation/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

namespace ns {

namespace {

struct ReplacedSource {
    std::mutex mutex;
    std::function<bool(void*, std::size_t)> source;
};

ReplacedSource& replaced() {
    static ReplacedSource state;
    return state;
}

bool fromSystem(void* bytes, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(bytes);
    std::size_t filled = 0;
    while (filled < size) {
        // getrandom() may deliver fewer bytes than asked, so each round goes on behind what is
        // already filled.
        ssize_t got = getrandom(out + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

bool fillRandomBytes(void* bytes, std::size_t size) {
    std::function<bool(void*, std::size_t)> source;
    {
        auto& state = replaced();
        std::lock_guard lock(state.mutex);
        // Copied so that the source runs with the lock released and may itself call
        // setRandomSourceForTesting().
        source = state.source;
    }
    return source ? source(bytes, size) : fromSystem(bytes, size);
}

void setRandomSourceForTesting(std::function<bool(void*, std::size_t)> source) {
    auto& state = replaced();
    std::lock_guard lock(state.mutex);
    state.source = std::move(source);
}

}  // namespace ns
