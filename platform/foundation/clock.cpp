/*
 * Reads the system's monotonic clock and moves a manual one forward without a lock.
 */
#include "platform/foundation/clock.h"

#include <chrono>

namespace ns {

double SystemClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<SystemClock> SystemClock::shared() {
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

void ManualClock::setNow(double seconds) {
    double current = now_.load();
    // A failed exchange reloads current, so a later time set meanwhile ends the loop.
    while (seconds > current && !now_.compare_exchange_weak(current, seconds)) {
    }
}

}  // namespace ns
