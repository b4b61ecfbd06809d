#pragma once
// Lets a test hold background work until it says so, without sleeping.

#include <chrono>
#include <condition_variable>
#include <mutex>

class ThreadGate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        condition_.notify_all();
    }
    // False when the gate stayed shut for the whole (generous) time allowed.
    bool wait() {
        std::unique_lock lock(mutex_);
        return condition_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool open_ = false;
};
