/*
 * Wraps a scheduled run-loop timer, with a non-null mTimer as the only mark of being active.
 */
#include "assetkit/core/thread/timer.h"

#include "platform/foundation/run_loop.h"

TavexAssetraTimer::~TavexAssetraTimer() { Stop(); }

void TavexAssetraTimer::Start(double interval, std::function<void()> action, bool repeats) {
    Stop();
    mTimer = ns::Timer::scheduledTimer(interval, repeats, [action = std::move(action)](ns::Timer&) {
        if (action) action();
    });
}

void TavexAssetraTimer::Stop() {
    if (!mTimer) return;
    // Emptying mTimer first means a call back into this object during invalidate already finds it
    // stopped; the local pointer keeps the timer alive meanwhile.
    std::shared_ptr<ns::Timer> timer = std::move(mTimer);
    mTimer.reset();
    timer->invalidate();
}

bool TavexAssetraTimer::IsActive() const { return mTimer != nullptr; }

void TavexAssetraTimerWrapper::TimerCallback() {
    if (!mTimer) return;
    try {
        mTimer->TimerTick();
    } catch (...) {
    }
}
