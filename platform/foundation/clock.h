#pragma once
// The time the run loop runs on: seconds on a monotonic scale (only differences mean anything).
// The application uses the system clock; tests give the main run loop a manual clock and move it
// themselves, so two minutes pass without sleeping.

#include <atomic>
#include <memory>

namespace ns {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// The monotonic system clock (CLOCK_MONOTONIC), also the platform's media time.
class SystemClock : public Clock {
public:
    double now() const override;
    static std::shared_ptr<SystemClock> shared();
};

// A clock that moves only when told. It never goes backwards.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 0) : now_(start) {}
    double now() const override { return now_.load(); }
    void setNow(double seconds);
    void advance(double seconds) { setNow(now() + seconds); }

private:
    std::atomic<double> now_;
};

}  // namespace ns
