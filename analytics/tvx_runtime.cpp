/*
 * Provides process-wide services: work queues, time, pauses, random numbers and the cache path.
 * The shared objects are function-local statics, made on first use. Time reads and pauses go
 * through one replaceable time source, whose mutex is held while its members are read or set but
 * not while the clock or the pause runs.
 */
#include "analytics/tvx_runtime.h"

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "platform/foundation/paths.h"

namespace {

class SecondsSince1970Clock : public ns::Clock {
public:
    double now() const override {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
};

struct TimeSource {
    std::mutex mutex;
    std::shared_ptr<ns::Clock> clock;
    std::function<void(double)> sleep;
};

TimeSource& timeSource() {
    static TimeSource source;
    return source;
}

// The caller shares ownership, so a clock replaced during a read lives until that read ends. A
// null clock is filled in here, which is how setting nullptr brings back the system's.
std::shared_ptr<ns::Clock> currentClock() {
    auto& source = timeSource();
    std::lock_guard lock(source.mutex);
    if (!source.clock) source.clock = std::make_shared<SecondsSince1970Clock>();
    return source.clock;
}

std::shared_ptr<ns::OperationQueue> makeSerialQueue() {
    auto queue = ns::OperationQueue::make();
    queue->setMaxConcurrentOperationCount(1);
    // Hits are built beside the caller: handing one over must not hand the caller's processor over too.
    queue->setQualityOfService(ns::QualityOfService::Background);
    return queue;
}

}  // namespace

// Each of the three getters has its own static queue, so an operation on one does not wait its
// turn behind those on another.
std::shared_ptr<ns::OperationQueue> TVXGetProcessingQueueAnalytics() {
    static auto queue = makeSerialQueue();
    return queue;
}

std::shared_ptr<ns::OperationQueue> TVXGetProcessingQueueMedia() {
    static auto queue = makeSerialQueue();
    return queue;
}

std::shared_ptr<ns::OperationQueue> TVXGetProcessingQueueTimedActions() {
    static auto queue = makeSerialQueue();
    return queue;
}

std::int64_t TVXGetTimeSince1970() {
    double seconds = currentClock()->now();
    // Fractions are cut, so 12.9 gives 12; a clock before 1970 gives 0.
    return seconds > 0 ? static_cast<std::int64_t>(seconds) : 0;
}

void TVXSleep(double seconds) {
    // Copied out to run unlocked: a pause that reads or sets the time source would otherwise
    // deadlock on the mutex.
    std::function<void(double)> sleep;
    {
        auto& source = timeSource();
        std::lock_guard lock(source.mutex);
        sleep = source.sleep;
    }
    if (sleep) {
        sleep(seconds);
    } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

void TVXSetTimeSourceForTesting(std::shared_ptr<ns::Clock> secondsSince1970, std::function<void(double)> sleep) {
    auto& source = timeSource();
    std::lock_guard lock(source.mutex);
    source.clock = std::move(secondsSince1970);
    source.sleep = std::move(sleep);
}

std::uint32_t TVXRandomUInt32() {
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    // Each draw changes the generator's state, so concurrent callers must take turns.
    std::lock_guard lock(mutex);
    return static_cast<std::uint32_t>(generator());
}

std::string TVXGetCacheDirectory() { return ns::paths::cachesDirectory(); }
