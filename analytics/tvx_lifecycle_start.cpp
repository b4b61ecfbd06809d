/*
 * Keeps one replaceable start function behind a mutex and runs a copy after releasing it, so a
 * start may itself replace the function without deadlock.
 */
#include "analytics/tvx_lifecycle_start.h"

#include <mutex>

namespace {

struct Slot {
    std::mutex mutex;
    std::function<void()> start;
};

Slot& slot() {
    static Slot s;
    return s;
}

}  // namespace

void TVXLifecycleStart() {
    std::function<void()> start;
    {
        std::lock_guard lock(slot().mutex);
        start = slot().start;
    }
    if (start) start();
}

void TVXSetLifecycleStartFunction(std::function<void()> start) {
    std::lock_guard lock(slot().mutex);
    slot().start = std::move(start);
}
