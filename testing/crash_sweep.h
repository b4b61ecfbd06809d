#pragma once
// Sweeps an operation over every file call it makes: once with the process ending at call N (as a crash
// or a power cut would end it), once with call N failing, for N = 1, 2, ... until the operation runs
// through without reaching N. After each run the caller checks what the disk holds.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>

#include "platform/foundation/file_operations.h"

namespace dorvo::testing {

// The status of a child that ran the whole operation; a child ended by the sweep exits with kCrashed.
inline constexpr int kCompleted = 0;
inline constexpr int kCrashed = 86;
// More calls than any one storage operation makes: a sweep that gets here has found a loop.
inline constexpr std::size_t kMostCalls = 2000;

// `operation()` in a child process that ends at its file call `n`; the child's wait status (-1 when no
// child could be made).
inline int childUntilCall(std::size_t n, const std::function<void()>& operation) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ns::FileFaults::set(ns::FileFault::exiting(n, kCrashed));
        operation();
        ::_exit(kCompleted);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

// For every N: `prepare()` in this process (the data as it is before the operation), then `operation()`
// in a child process that ends at file call N, then `check(N, completed)` in this process. Stops after
// the first run that completed. The operation must not need other threads (a child has only one).
inline void crashSweep(const std::function<void()>& prepare, const std::function<void()>& operation,
                       const std::function<void(std::size_t n, bool completed)>& check) {
    for (std::size_t n = 1; n <= kMostCalls; ++n) {
        prepare();
        const int status = childUntilCall(n, operation);
        ASSERT_GE(status, 0) << "fork failed";
        ASSERT_TRUE(WIFEXITED(status)) << "the operation died at call " << n << " (status " << status << ")";
        const bool completed = WEXITSTATUS(status) == kCompleted;
        ASSERT_TRUE(completed || WEXITSTATUS(status) == kCrashed) << "exit " << WEXITSTATUS(status) << " at " << n;
        check(n, completed);
        if (::testing::Test::HasFatalFailure() || completed) return;
    }
    FAIL() << "the operation made more than " << kMostCalls << " file calls";
}

// `operation()` once, in a child process that ends at its file call `n` as a crash would end it; true when
// the operation ran through before reaching that call. What the child did to disk and services stays.
inline bool runUntilCrashAt(std::size_t n, const std::function<void()>& operation) {
    const int status = childUntilCall(n, operation);
    const bool exited = status >= 0 && WIFEXITED(status);
    EXPECT_TRUE(exited && (WEXITSTATUS(status) == kCompleted || WEXITSTATUS(status) == kCrashed))
        << "the operation died at call " << n << " (status " << status << ")";
    return exited && WEXITSTATUS(status) == kCompleted;
}

// The same with call N failing with `error` (and, when `persistent`, every call after it too, as on a
// full disk), in this process: `operation()` reports whether it succeeded.
inline void failureSweep(int error, bool persistent, const std::function<void()>& prepare,
                         const std::function<bool()>& operation,
                         const std::function<void(std::size_t n, bool succeeded)>& check) {
    for (std::size_t n = 1; n <= kMostCalls; ++n) {
        prepare();
        ns::FileFaults::set(ns::FileFault::failing(n, error, persistent));
        const bool succeeded = operation();
        const bool reached = ns::FileFaults::matchedCalls() >= n;
        ns::FileFaults::clear();
        check(n, succeeded);
        if (::testing::Test::HasFatalFailure() || !reached) return;
    }
    FAIL() << "the operation made more than " << kMostCalls << " file calls";
}

}  // namespace dorvo::testing
