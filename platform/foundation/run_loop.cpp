/*
 * Queues calls and timers from any thread and runs them in passes on the thread that drives the
 * loop. Posted calls wait in a queue ordered by serial number, timers in a map ordered by fire
 * date and then sequence number; delayed performs are one-shot timers carrying a target and
 * selector to be cancelled by. One mutex guards the queue, the map and the timers' bookkeeping. It
 * is not recursive, so blocks, posted calls and the wake-up handler run with it released, and
 * removed timers are destroyed only after it is released.
 */
#include "platform/foundation/run_loop.h"
#include "platform/foundation/selector_check.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <stdexcept>
#include <vector>

namespace ns {

// --- Timer -------------------------------------------------------------------------------------

Timer::Timer(double interval, bool repeats, Block block, Variant userInfo)
    : interval_(repeats ? std::max(interval, 0.0001) : std::max(interval, 0.0)), repeats_(repeats),
      block_(std::move(block)), userInfo_(std::move(userInfo)) {}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block), Variant());
    RunLoop& loop = RunLoop::main();
    // Uses the timer's own interval, already clamped by the constructor: a repeating timer asked
    // for 0 gets 0.0001 seconds, which also keeps the division in runDueTimers() away from zero.
    loop.schedule(timer, loop.now() + timer->interval_);
    return timer;
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, const ObjectPtr& target, const Selector& selector,
                                             Variant userInfo, bool repeats) {
    if (target) requireSelector(*target, selector, "scheduledTimer");
    std::weak_ptr<Object> weakTarget = target;
    // The block holds neither the timer nor the target strongly, so a scheduled timer does not
    // keep its target alive. With a null target the first fire simply invalidates the timer.
    auto block = [weakTarget, selector](Timer& timer) {
        if (auto receiver = weakTarget.lock())
            receiver->performSelector(selector, Variant(std::static_pointer_cast<Timer>(timer.self())));
        else
            timer.invalidate();
    };
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block), std::move(userInfo));
    RunLoop& loop = RunLoop::main();
    loop.schedule(timer, loop.now() + timer->interval_);
    return timer;
}

void Timer::invalidate() {
    RunLoop& loop = RunLoop::main();
    std::shared_ptr<Timer> unscheduled;  // released after the lock: its block may own objects that call back
    {
        std::lock_guard lock(loop.mutex_);
        valid_ = false;
        // The stored date and sequence number rebuild the map key, so they must match the key
        // under which the timer is filed. A timer that was never scheduled has sequence 0, which
        // no key uses because numbering starts at 1.
        auto it = loop.timers_.find({fireDate_, sequence_});
        if (it != loop.timers_.end() && it->second.get() == this) {
            unscheduled = std::move(it->second);
            loop.timers_.erase(it);
        }
    }
}

bool Timer::isValid() const {
    std::lock_guard lock(RunLoop::main().mutex_);
    return valid_;
}

double Timer::fireDate() const {
    std::lock_guard lock(RunLoop::main().mutex_);
    return fireDate_;
}

// Runs the block on the calling thread and leaves the fire date alone. For a one-shot timer the
// order differs from the loop's: here it is still valid while its block runs, and invalidated
// afterwards.
void Timer::fire() {
    if (!isValid()) return;
    // The block may invalidate the timer and so drop the loop's reference; this one keeps the
    // timer alive until the method returns.
    auto keepAlive = std::static_pointer_cast<Timer>(self());
    if (block_) block_(*this);
    if (!repeats_) invalidate();
}

// --- RunLoop -------------------------------------------------------------------------------------

RunLoop::RunLoop() : clock_(SystemClock::shared()) {}

RunLoop& RunLoop::main() {
    // Never destroyed: timers and calls may still be pending when the process exits.
    static RunLoop* loop = [] {
        auto* made = new RunLoop;
        // A child made by fork() has only the forking thread. A worker waking the loop at that moment
        // must not leave the child a lock held for good, nor a condition variable half-way through
        // its notification: the lock is taken around the fork, and the child starts a fresh condition.
        ::pthread_atfork([] { RunLoop::main().mutex_.lock(); }, [] { RunLoop::main().mutex_.unlock(); },
                         [] {
                             RunLoop& child = RunLoop::main();
                             // Built in place without destroying the old condition, which may
                             // still count waiters that do not exist in the child. This comes
                             // before the unlock, so nobody in the child uses the old one.
                             new (&child.wakeCondition_) std::condition_variable();
                             child.mutex_.unlock();
                         });
        return made;
    }();
    return *loop;
}

// On Linux the initial thread's id equals the process id. In a forked child this holds for the
// thread that called fork(), whichever it was in the parent.
bool RunLoop::isMainThread() { return gettid() == getpid(); }

void RunLoop::post(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        // Numbered and queued under the same lock, so serial numbers rise from front to back,
        // which runPostedCalls() relies on to know where a pass ends.
        posted_.emplace_back(++nextPostSerial_, std::move(call));
        woken_ = true;
    }
    wakeCondition_.notify_all();
    // Must come after the lock is released, since notifyWakeUp() takes it again.
    notifyWakeUp();
}

void RunLoop::performOnMainThread(std::function<void()> call, bool waitUntilDone) {
    if (!waitUntilDone) {
        post(std::move(call));
        return;
    }
    if (isMainThread()) {
        call();
        return;
    }
    std::promise<void> done;
    // Capturing by reference works because this frame stays blocked in wait() until the call has
    // run. The waiter's id is taken here, on the calling thread, not when the lambda runs on the
    // main one.
    post([&, waiter = std::this_thread::get_id()] {
        {
            // The scope closes before set_value(), so the waiter is no longer marked as blocked by
            // the time it resumes.
            HandOverScope handOver(waiter);
            call();
        }
        done.set_value();
    });
    done.get_future().wait();
}

RunLoop::HandOverScope::HandOverScope(std::thread::id waiter) : waiter_(waiter) {
    RunLoop& loop = RunLoop::main();
    std::lock_guard lock(loop.mutex_);
    loop.handOverWaiters_.push_back(waiter_);
}

RunLoop::HandOverScope::~HandOverScope() {
    RunLoop& loop = RunLoop::main();
    std::lock_guard lock(loop.mutex_);
    auto& waiters = loop.handOverWaiters_;
    // Removes one entry only, searching from the newest, because the same thread may be listed
    // more than once: with A, B, A, ending a scope for A leaves A, B.
    for (auto it = waiters.end(); it != waiters.begin();) {
        if (*--it == waiter_) {
            waiters.erase(it);
            break;
        }
    }
}

bool RunLoop::isRunningHandOverFor(std::thread::id thread) const {
    std::lock_guard lock(mutex_);
    return std::find(handOverWaiters_.begin(), handOverWaiters_.end(), thread) != handOverWaiters_.end();
}

void RunLoop::performAfterDelay(const ObjectPtr& target, const Selector& selector, double delay) {
    if (target) requireSelector(*target, selector, "performAfterDelay");
    addPerformRequest(target, selector, Variant(), nullptr, delay);
}

void RunLoop::performAfterDelay(const ObjectPtr& target, const Selector& selector, const Variant& argument,
                                double delay) {
    if (target) requireSelector(*target, selector, "performAfterDelay");
    addPerformRequest(target, selector, argument, nullptr, delay);
}

void RunLoop::performBlockAfterDelay(const ObjectPtr& target, const Selector& key, std::function<void()> block,
                                     double delay) {
    // The key is not checked with requireSelector(): it only names the block for cancelling and is
    // never sent.
    addPerformRequest(target, key, Variant(), std::move(block), delay);
}

// Common path of the delayed performs. A null target is ignored; without a block the selector is
// sent.
void RunLoop::addPerformRequest(const ObjectPtr& target, const Selector& selector, const Variant& argument,
                                std::function<void()> block, double delay) {
    if (!target) return;
    std::weak_ptr<Object> weakTarget = target;
    Timer::Block fire = [weakTarget, selector, argument, block = std::move(block)](Timer&) {
        auto receiver = weakTarget.lock();
        if (!receiver) return;  // the target is gone: a delayed call never reaches a destroyed object
        if (block)
            block();
        else
            receiver->performSelector(selector, argument);
    };
    auto request = std::make_shared<Timer>(delay, false, std::move(fire), Variant());
    // These fields are what cancelWhere() matches against, so they are filled in before schedule()
    // makes the request visible to other threads.
    request->isPerformRequest_ = true;
    request->target_ = target;
    request->selector_ = selector;
    request->argument_ = argument;
    schedule(request, now() + std::max(delay, 0.0));
}

void RunLoop::cancelPreviousPerformRequests(const ObjectPtr& target) {
    std::weak_ptr<Object> weakTarget = target;
    cancelWhere([&](const Timer& t) { return sameObject(t.target_, weakTarget); });
}

void RunLoop::cancelPreviousPerformRequests(const ObjectPtr& target, const Selector& selector) {
    std::weak_ptr<Object> weakTarget = target;
    cancelWhere([&](const Timer& t) { return t.selector_ == selector && sameObject(t.target_, weakTarget); });
}

void RunLoop::cancelPreviousPerformRequests(const ObjectPtr& target, const Selector& selector,
                                            const Variant& argument) {
    std::weak_ptr<Object> weakTarget = target;
    cancelWhere([&](const Timer& t) {
        return t.selector_ == selector && t.argument_ == argument && sameObject(t.target_, weakTarget);
    });
}

// The predicate runs with the lock held, so it must not call back into the loop. Ordinary timers
// are passed over, even those made with a target.
void RunLoop::cancelWhere(const std::function<bool(const Timer&)>& matches) {
    // Declared outside the locked block so that the cancelled timers, and whatever their blocks
    // own, are released after the lock.
    std::vector<std::shared_ptr<Timer>> cancelled;
    {
        std::lock_guard lock(mutex_);
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->second->isPerformRequest_ && matches(*it->second)) {
                it->second->valid_ = false;
                cancelled.push_back(std::move(it->second));
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void RunLoop::schedule(const std::shared_ptr<Timer>& timer, double fireDate) {
    bool earliest = false;
    {
        std::lock_guard lock(mutex_);
        if (!timer->valid_) return;
        timer->fireDate_ = fireDate;
        // A fresh number for each scheduling keeps keys unique and makes timers with equal fire
        // dates run in the order they were scheduled.
        timer->sequence_ = ++nextSequence_;
        auto it = timers_.emplace(Key{fireDate, timer->sequence_}, timer).first;
        // When calls are already posted, the host has been notified by post() and needs no second
        // wake-up.
        earliest = it == timers_.begin() && posted_.empty();
    }
    if (earliest) notifyWakeUp();
}

std::shared_ptr<Clock> RunLoop::clock() const {
    std::lock_guard lock(mutex_);
    return clock_;
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    if (!clock) clock = SystemClock::shared();
    {
        std::lock_guard lock(mutex_);
        double oldNow = clock_->now();
        double newNow = clock->now();
        std::map<Key, std::shared_ptr<Timer>> rebased;
        for (auto& [key, timer] : timers_) {
            // Carries over the time left: a timer due at 103 on a clock reading 100 becomes due at
            // 3 on a new clock reading 0. An overdue timer stays overdue by the same amount.
            timer->fireDate_ = newNow + (key.first - oldNow);
            // Keys contain the date, so the map is rebuilt; keeping the sequence number preserves
            // the order of ties.
            rebased.emplace(Key{timer->fireDate_, key.second}, std::move(timer));
        }
        timers_ = std::move(rebased);
        clock_ = std::move(clock);
    }
    notifyWakeUp();
}

std::shared_ptr<ManualClock> RunLoop::useManualClock(double start) {
    auto manual = std::make_shared<ManualClock>(start);
    setClock(manual);
    return manual;
}

bool RunLoop::runPostedCalls() {
    // Each call leaves the queue only as it starts. A call that waits on the main thread (runUntil) thus
    // runs the rest of this pass itself, and among them may be the very call a worker it waits for is
    // blocked on.
    std::uint64_t last;
    {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return false;
        // Marks the end of the pass: with calls 4 and 5 queued, a call 6 posted by call 4 waits
        // for the next pass.
        last = posted_.back().first;
    }
    while (true) {
        std::function<void()> call;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty() || posted_.front().first > last) break;
            call = std::move(posted_.front().second);
            posted_.pop_front();
        }
        call();
    }
    return true;
}

bool RunLoop::runDueTimers(std::uint64_t lastSequence) {
    // The timers due now that were scheduled before the pass began; the others wait for the next pass.
    std::vector<Key> due;
    {
        std::lock_guard lock(mutex_);
        double now = clock_->now();
        for (auto& [key, timer] : timers_) {
            // The map is sorted by date, so nothing after the first timer not yet due can be due.
            if (key.first > now) break;
            if (key.second <= lastSequence) due.push_back(key);
        }
    }
    bool ran = false;
    for (const Key& key : due) {
        std::shared_ptr<Timer> timer;
        {
            std::lock_guard lock(mutex_);
            // Looked up again for each key, because the lock was released while earlier blocks ran
            // and the map may have changed.
            auto it = timers_.find(key);
            if (it == timers_.end()) continue;  // invalidated or cancelled by an earlier one
            timer = std::move(it->second);
            timers_.erase(it);
            if (timer->repeats_) {
                // Next fire on the timer's own beat after now; beats missed while the loop was busy are skipped.
                double now = clock_->now();
                double next = timer->fireDate_ + timer->interval_;
                // With an interval of 2, a fire date of 10 and a clock at 15, next starts at 12
                // and moves by floor(1.5 + 1) * 2 = 4 to 16. When next equals now it still moves
                // one interval, so the timer cannot be due twice at one time.
                if (next <= now) next += std::floor((now - next) / timer->interval_ + 1) * timer->interval_;
                timer->fireDate_ = next;
                timer->sequence_ = ++nextSequence_;
                // Filed again before the block runs, so that the block can invalidate its own
                // timer.
                timers_.emplace(Key{next, timer->sequence_}, timer);
            } else {
                timer->valid_ = false;
            }
        }
        ran = true;
        // Called directly rather than through fire(), which would return at once for a one-shot
        // timer, already invalid here.
        if (timer->block_) timer->block_(*timer);
    }
    return ran;
}

bool RunLoop::runOnce() {
    std::uint64_t lastSequence;
    {
        std::lock_guard lock(mutex_);
        // Taken before the posted calls run, so a timer they schedule, even with no delay, waits
        // for the next pass.
        lastSequence = nextSequence_;
    }
    bool ranCalls = runPostedCalls();
    bool ranTimers = runDueTimers(lastSequence);
    // Both results are computed beforehand; calling the functions inside the || would skip the
    // timers whenever a call had run.
    return ranCalls || ranTimers;
}

void RunLoop::runUntilIdle() {
    // A call that re-posts itself forever would hang a test silently; fail loudly instead.
    constexpr int kMaximumPasses = 1000000;
    for (int pass = 0; pass < kMaximumPasses; ++pass)
        if (!runOnce()) return;
    throw std::logic_error("the run loop never became idle");
}

void RunLoop::advance(double seconds) {
    auto manual = std::dynamic_pointer_cast<ManualClock>(clock());
    if (!manual) throw std::logic_error("RunLoop::advance needs a manual clock");
    const double target = manual->now() + std::max(seconds, 0.0);
    // Work due at the present time runs before the clock moves.
    runUntilIdle();
    while (true) {
        std::optional<double> next;
        {
            std::lock_guard lock(mutex_);
            if (!timers_.empty()) next = timers_.begin()->first.first;
        }
        if (!next || *next > target) break;
        // Stops at each fire date in turn: from 0, advance(5) runs a timer repeating every 2
        // seconds at 2 and 4, then leaves the clock at 5. Timers scheduled along the way are
        // included if they fall due by the target.
        manual->setNow(*next);
        runUntilIdle();
    }
    manual->setNow(target);
    runUntilIdle();
}

void RunLoop::runUntil(const std::function<bool()>& done) {
    while (true) {
        {
            std::lock_guard lock(mutex_);
            // Cleared before done() is asked, so a wakeUp() arriving between that check and the
            // wait is remembered and ends the wait at once.
            woken_ = false;
        }
        if (done()) return;
        if (runPostedCalls()) continue;
        std::unique_lock lock(mutex_);
        // The timeout only guards against a waker that forgot to call wakeUp().
        wakeCondition_.wait_for(lock, std::chrono::milliseconds(20), [this] { return woken_ || !posted_.empty(); });
    }
}

void RunLoop::wakeUp() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that runUntil() cannot miss it between testing its condition and
        // going to sleep. The host's handler is not called.
        woken_ = true;
    }
    wakeCondition_.notify_all();
}

std::optional<double> RunLoop::nextFireDate() const {
    std::lock_guard lock(mutex_);
    if (!posted_.empty()) return clock_->now();
    if (timers_.empty()) return std::nullopt;
    // May lie in the past when a timer is overdue.
    return timers_.begin()->first.first;
}

void RunLoop::setWakeUpHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    wakeUpHandler_ = std::move(handler);
}

void RunLoop::notifyWakeUp() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // Copied so that it runs unlocked: a handler may then call nextFireDate() or replace
        // itself.
        handler = wakeUpHandler_;
    }
    if (handler) handler();
}

void RunLoop::resetForTesting() {
    // The dropped work is swapped into these locals and destroyed after the lock is released,
    // since destructors may call back into the loop.
    std::deque<std::pair<std::uint64_t, std::function<void()>>> calls;
    std::map<Key, std::shared_ptr<Timer>> timers;
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        calls.swap(posted_);
        timers.swap(timers_);
        // Timers still held elsewhere then report themselves invalid, and fire() on them does
        // nothing.
        for (auto& entry : timers) entry.second->valid_ = false;
        handler.swap(wakeUpHandler_);
        clock_ = SystemClock::shared();
    }
}

}  // namespace ns
