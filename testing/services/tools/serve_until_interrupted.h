#pragma once
// The loop of a double's runner: returns once the process gets SIGINT or SIGTERM.

#include <csignal>

#include <unistd.h>

namespace test_services {

namespace detail {
inline volatile std::sig_atomic_t stopRequested = 0;
inline void requestStop(int) { stopRequested = 1; }
}  // namespace detail

inline void serveUntilInterrupted() {
    std::signal(SIGINT, detail::requestStop);
    std::signal(SIGTERM, detail::requestStop);
    while (!detail::stopRequested) pause();
}

}  // namespace test_services
