#pragma once
// Helpers for the worker-queue tests: a condition that tests wait for (never a sleep), per-test
// thread notifiers, and a task that records where and when it ran.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "assetkit/core/thread/queue.h"
#include "platform/foundation/run_loop.h"
#include "testing/thread_gate.h"

namespace queue_test {

// Something that changes on other threads and that a test waits for.
class Signal {
public:
    void Notify() {
        { std::lock_guard lock(mMutex); }
        mCondition.notify_all();
    }
    // False when `done` stayed false for the whole (generous) time allowed.
    bool WaitUntil(const std::function<bool()>& done) {
        std::unique_lock lock(mMutex);
        return mCondition.wait_for(lock, std::chrono::seconds(20), done);
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
};

// Counts the worker threads of one test's queue; each test takes its own slot, and starts it from zero
// so that the test can run again in the same process (--gtest_repeat).
struct ThreadCounts {
    std::atomic<int> begun{0};
    std::atomic<int> ended{0};
    Signal changed;
};

template <int Slot>
ThreadCounts& Counts() {
    static ThreadCounts counts;
    return counts;
}

// The slot's counts, back at zero: only for a test whose earlier run's workers have all ended.
template <int Slot>
ThreadCounts& FreshCounts() {
    ThreadCounts& counts = Counts<Slot>();
    counts.begun = 0;
    counts.ended = 0;
    return counts;
}

template <int Slot>
void ThreadBegan() {
    Counts<Slot>().begun.fetch_add(1);
    Counts<Slot>().changed.Notify();
}

template <int Slot>
void ThreadEnded() {
    Counts<Slot>().ended.fetch_add(1);
    Counts<Slot>().changed.Notify();
}

template <int Slot>
std::shared_ptr<assetra::thread::Queue> CountedQueue() {
    FreshCounts<Slot>();
    return assetra::thread::Queue::Create(&ThreadBegan<Slot>, &ThreadEnded<Slot>);
}

// What the tasks of one test did, in order.
class Journal {
public:
    void Add(const std::string& entry) {
        {
            std::lock_guard lock(mMutex);
            mEntries.push_back(entry);
        }
        mChanged.Notify();
        ns::RunLoop::main().wakeUp();
    }
    std::vector<std::string> Entries() {
        std::lock_guard lock(mMutex);
        return mEntries;
    }
    std::size_t Size() {
        std::lock_guard lock(mMutex);
        return mEntries.size();
    }
    bool WaitForSize(std::size_t size) {
        return mChanged.WaitUntil([&] { return Size() >= size; });
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mEntries;
    Signal mChanged;
};

class JournalTask : public assetra::thread::Queue::Task {
public:
    JournalTask(Journal& journal, std::string name, NotificationStyle style = kNotifyNone,
                const char* identifier = "JournalTask")
        : Task(style), mJournal(journal), mName(std::move(name)), mIdentifier(identifier) {}

    const char* TaskIdentifier() const override { return mIdentifier; }

    void TaskPerformOnWorkerThread() override {
        if (mOnWorker) mOnWorker();
        if (mHold) mHold->wait();
        mJournal.Add(mName);
    }

    void TaskPerformOnOwnerThread() override {
        mJournal.Add(mName + (ns::RunLoop::isMainThread() ? " on main" : " on another thread"));
    }

    std::function<void()> mOnWorker;
    std::shared_ptr<ThreadGate> mHold;

private:
    Journal& mJournal;
    std::string mName;
    const char* mIdentifier;
};

inline std::shared_ptr<JournalTask> MakeTask(Journal& journal, const std::string& name,
                                             assetra::thread::Queue::TaskPriority priority =
                                                 assetra::thread::Queue::kTaskPriorityNormal,
                                             assetra::thread::Queue::Task::NotificationStyle style =
                                                 assetra::thread::Queue::Task::kNotifyNone) {
    auto task = std::make_shared<JournalTask>(journal, name, style);
    task->TaskSetPriority(priority);
    return task;
}

}  // namespace queue_test
