#pragma once
// The one main run loop. Everything the user interface does runs on it: calls posted from any
// thread, timers, delayed performs, operation completions and main-thread hops of model tasks.
//
// A pass of the loop runs the calls posted before the pass began (in posting order), then the
// timers and delayed performs that are due (by fire date, then in the order they were scheduled).
// Work added during a pass waits for the next pass, so "after a delay of 0" means "on a later pass".
//
// Who drives it:
// - the desktop host, from its own event loop: it calls runOnce() when woken (setWakeUpHandler) and
//   when nextFireDate() comes;
// - tests and the headless host: runUntilIdle() and, with a manual clock, advance(seconds).
//
// Scheduling and posting are safe from any thread; running the loop is the main thread's job.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/object.h"

namespace ns {

class RunLoop;

// A timer on the main run loop. The loop holds a scheduled timer until it is invalidated (a
// one-shot timer is invalidated when it fires). A timer made with a target holds it weakly and
// invalidates itself once the target is gone.
class Timer : public Object {
public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);
    // Sends `selector` to the target with the timer as the argument.
    static std::shared_ptr<Timer> scheduledTimer(double interval, const ObjectPtr& target, const Selector& selector,
                                                 Variant userInfo, bool repeats);

    void invalidate();
    bool isValid() const;
    // Fires now, out of schedule; a one-shot timer is then invalidated, a repeating one keeps its schedule.
    void fire();
    double fireDate() const;  // on the run loop's clock
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    const Variant& userInfo() const { return userInfo_; }

    // Made by the scheduling functions; use those.
    Timer(double interval, bool repeats, Block block, Variant userInfo);

private:
    friend class RunLoop;

    const double interval_;
    const bool repeats_;
    Block block_;
    Variant userInfo_;
    // Run-loop bookkeeping, guarded by the run loop's lock.
    bool valid_ = true;
    double fireDate_ = 0;
    std::uint64_t sequence_ = 0;
    // Delayed performs are one-shot timers that remember whom they are for.
    bool isPerformRequest_ = false;
    std::weak_ptr<Object> target_;
    Selector selector_;
    Variant argument_;
};

class RunLoop {
public:
    static RunLoop& main();
    // True on the process's initial thread, where the main run loop runs.
    static bool isMainThread();

    // --- Calls -------------------------------------------------------------------------------
    // Runs `call` on a later pass of the loop. Safe from any thread.
    void post(std::function<void()> call);
    // Runs `call` on the main thread: at once when already there and `waitUntilDone`; otherwise on a
    // later pass, and with `waitUntilDone` the calling thread blocks until it has run.
    void performOnMainThread(std::function<void()> call, bool waitUntilDone = false);

    // --- Hand-overs --------------------------------------------------------------------------------
    // Marks, while it lives on the main thread, a call that another thread (`waiter`) blocks on until it
    // returns. That thread can make no progress before then, so whatever the call does must not wait for
    // it: a queue torn down inside such a call lets that worker go on its own rather than wait for it.
    // performOnMainThread with `waitUntilDone` marks its calls itself; other hand-overs mark theirs.
    class HandOverScope {
    public:
        explicit HandOverScope(std::thread::id waiter);
        ~HandOverScope();
        HandOverScope(const HandOverScope&) = delete;
        HandOverScope& operator=(const HandOverScope&) = delete;

    private:
        std::thread::id waiter_;
    };
    // True while the main thread runs a call that `thread` waits for.
    bool isRunningHandOverFor(std::thread::id thread) const;

    // --- Delayed performs -------------------------------------------------------------------
    // Sends `selector` (with `argument`) to `target` after `delay` seconds. The target is held
    // weakly: when it is gone by then, nothing is sent.
    void performAfterDelay(const ObjectPtr& target, const Selector& selector, double delay);
    void performAfterDelay(const ObjectPtr& target, const Selector& selector, const Variant& argument, double delay);
    // A block bound to a target: runs only while the target lives; `key` names it so that it can
    // be cancelled like a selector.
    void performBlockAfterDelay(const ObjectPtr& target, const Selector& key, std::function<void()> block,
                                double delay);
    // Withdraws pending delayed performs for the target: all of them; those with the selector (any
    // argument); those with the selector and an equal argument.
    void cancelPreviousPerformRequests(const ObjectPtr& target);
    void cancelPreviousPerformRequests(const ObjectPtr& target, const Selector& selector);
    void cancelPreviousPerformRequests(const ObjectPtr& target, const Selector& selector, const Variant& argument);

    // --- Clock ---------------------------------------------------------------------------------
    std::shared_ptr<Clock> clock() const;
    double now() const { return clock()->now(); }
    // Replaces the clock. Pending timers keep the time they had left.
    void setClock(std::shared_ptr<Clock> clock);
    // Installs a new manual clock at `start` and returns it (for tests).
    std::shared_ptr<ManualClock> useManualClock(double start = 0);

    // --- Driving the loop ---------------------------------------------------------------------
    // One pass: posted calls, then due timers. True when anything ran.
    bool runOnce();
    // Passes until nothing is posted and no timer is due at the clock's current time.
    void runUntilIdle();
    // Moves the manual clock forward by `seconds`, running every timer at its own fire date on the
    // way, in order. Throws std::logic_error when the clock is not a manual clock.
    void advance(double seconds);
    // Blocks the calling (main) thread until `done` answers true, running the calls posted to the
    // loop meanwhile (timers wait). This is how the main thread waits for background work that may
    // itself wait for a call on the main thread. Whatever makes `done` true calls wakeUp().
    void runUntil(const std::function<bool()>& done);
    void wakeUp();

    // --- For a host ----------------------------------------------------------------------------
    // The clock time at which the loop next has work: now when calls are posted, else the earliest
    // timer's fire date; none when idle.
    std::optional<double> nextFireDate() const;
    // Called, on whatever thread, when work is posted or a timer is scheduled earlier than any before
    // it, so that a host sleeping in its own event loop can come back and drive this one.
    void setWakeUpHandler(std::function<void()> handler);

    // Drops every posted call and timer and goes back to the system clock (test isolation).
    void resetForTesting();

    RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    friend class Timer;

    using Key = std::pair<double, std::uint64_t>;

    void schedule(const std::shared_ptr<Timer>& timer, double fireDate);
    void unschedule(Timer& timer);  // lock held
    void addPerformRequest(const ObjectPtr& target, const Selector& selector, const Variant& argument,
                           std::function<void()> block, double delay);
    void cancelWhere(const std::function<bool(const Timer&)>& matches);
    bool runPostedCalls();
    bool runDueTimers(std::uint64_t lastSequence);
    void fireTimer(const std::shared_ptr<Timer>& timer);
    void notifyWakeUp();

    mutable std::mutex mutex_;
    std::condition_variable wakeCondition_;
    bool woken_ = false;
    std::shared_ptr<Clock> clock_;
    // Calls in posting order, each with its serial number: a pass runs those posted before it began.
    std::deque<std::pair<std::uint64_t, std::function<void()>>> posted_;
    std::uint64_t nextPostSerial_ = 0;
    std::vector<std::thread::id> handOverWaiters_;  // one entry per hand-over call running now
    std::map<Key, std::shared_ptr<Timer>> timers_;
    std::uint64_t nextSequence_ = 0;
    std::function<void()> wakeUpHandler_;
};

}  // namespace ns
