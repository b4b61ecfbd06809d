/*
 * Sends each message either to an installed sink or, with a time and process stamp, to standard
 * error. One mutex guards both the sink's exchange and its call, so a sink must not log or
 * exchange sinks itself: the lock is not recursive.
 */
#include "platform/foundation/system_log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace ns {
namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

SystemLogSink& sink() {
    static SystemLogSink current;
    return current;
}

std::string stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps the part within the second, padded to three digits: 7 becomes ".007".
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    char line[64];
    std::snprintf(line, sizeof line, "%s.%03d", text, int(millis));
    return line;
}

}  // namespace

void systemLog(const std::string& message) {
    std::lock_guard lock(logMutex());
    if (sink()) {
        sink()(message);
        return;
    }
    // Built whole and written in one call under the lock, so messages from several threads do not
    // mix.
    const std::string line = stamp() + " dorvo[" + std::to_string(::getpid()) + "] " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

SystemLogSink setSystemLogSinkForTesting(SystemLogSink newSink) {
    std::lock_guard lock(logMutex());
    SystemLogSink old = std::move(sink());
    sink() = std::move(newSink);
    return old;
}

}  // namespace ns
