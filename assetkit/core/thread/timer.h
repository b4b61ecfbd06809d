#pragma once
// A repeating or one-shot timer on the main run loop, and the trampoline that forwards its ticks to
// the object that owns it.

#include <functional>
#include <memory>

namespace ns {
class Timer;
}

namespace assetra {

// What owns a timer: its tick handler is all the trampoline needs.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void TimerTick() = 0;
};

}  // namespace assetra

class TavexAssetraTimer {
public:
    TavexAssetraTimer() = default;
    TavexAssetraTimer(const TavexAssetraTimer&) = delete;
    TavexAssetraTimer& operator=(const TavexAssetraTimer&) = delete;
    ~TavexAssetraTimer();

    // Stops any running timer, then schedules `action` after `interval` seconds on the main run
    // loop, again every `interval` seconds when `repeats`. The timer holds `action` until stopped.
    void Start(double interval, std::function<void()> action, bool repeats);
    void Stop();
    // Whether a timer is held; a one-shot timer that has fired still counts until Stop.
    bool IsActive() const;

private:
    std::shared_ptr<ns::Timer> mTimer;
};

// Forwards a timer's ticks to its owner, which it does not own. An exception from the owner's tick
// handler is dropped.
class TavexAssetraTimerWrapper {
public:
    explicit TavexAssetraTimerWrapper(assetra::Timer* owner) : mTimer(owner) {}
    void TimerCallback();

private:
    assetra::Timer* mTimer;
};
