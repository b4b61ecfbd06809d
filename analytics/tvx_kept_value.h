#pragma once
// A text worked out on first use and kept: concurrent first callers wait for the one computation.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class TVXKeptValue {
public:
    std::string get(const std::function<std::string()>& compute) {
        std::lock_guard lock(mutex_);
        if (!value_) value_ = compute();
        return *value_;
    }
    void forget() {
        std::lock_guard lock(mutex_);
        value_.reset();
    }

private:
    std::mutex mutex_;
    std::optional<std::string> value_;
};
