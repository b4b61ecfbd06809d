#pragma once
// The SDK's shared runtime: its serial processing queues, its clock in whole seconds since 1970, the pause
// the sender takes while it cools down, random numbers, and the cache directory where its databases live.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/clock.h"
#include "platform/foundation/operation_queue.h"

// Serial queues (one operation at a time), made on first use and kept for the life of the process.
std::shared_ptr<ns::OperationQueue> TVXGetProcessingQueueAnalytics();
std::shared_ptr<ns::OperationQueue> TVXGetProcessingQueueMedia();
std::shared_ptr<ns::OperationQueue> TVXGetProcessingQueueTimedActions();

// The current time in whole seconds since 1970; 64 bits, so it stays right after 2038.
std::int64_t TVXGetTimeSince1970();
// Blocks the calling thread (the sender) for this many seconds of the SDK's clock.
void TVXSleep(double seconds);

// The clock the SDK reads (seconds since 1970) and the way it pauses. Tests give a manual clock and a pause
// that moves it; nullptr for either goes back to the system's.
void TVXSetTimeSourceForTesting(std::shared_ptr<ns::Clock> secondsSince1970, std::function<void(double)> sleep);

// A uniformly distributed random number.
std::uint32_t TVXRandomUInt32();

// "Library/Caches" under the data root, made when missing.
std::string TVXGetCacheDirectory();

// The SDK's own version, also in the path of every hit.
inline constexpr const char* kTVXMobileVersion = "4.0.0";
