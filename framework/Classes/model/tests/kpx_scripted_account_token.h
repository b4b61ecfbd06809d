#pragma once
// An account token whose answers a test sets, recording every question: which one, and whether it was
// asked on the main thread or on the file systems' operation queue.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_account_token.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"

namespace kpx::testing {

class ScriptedAccountToken : public KPXAccountToken {
public:
    struct Call {
        std::string what;  // "getToken" or "refresh"
        bool onMainThread = false;
        bool onFileSystemQueue = false;
        bool signInScreenAllowed = false;
        bool operator==(const Call&) const = default;
    };

    explicit ScriptedAccountToken(std::optional<std::string> token) : token_(std::move(token)) {}

    std::optional<std::string> getToken() override {
        record({"getToken", ns::RunLoop::isMainThread(), onQueue(), false});
        std::lock_guard lock(mutex_);
        return token_;
    }
    bool refresh(bool signInScreenAllowed) override {
        record({"refresh", ns::RunLoop::isMainThread(), onQueue(), signInScreenAllowed});
        if (ns::RunLoop::isMainThread()) return false;
        std::lock_guard lock(mutex_);
        token_ = refreshedToken_;
        return token_.has_value();
    }
    bool refreshAsyncShowUI(std::function<void(bool)>, bool) override { return false; }
    std::string baseURL() override { return "https://127.0.0.1"; }
    std::string apiKey() override { return "key"; }

    void setRefreshedToken(std::optional<std::string> token) {
        std::lock_guard lock(mutex_);
        refreshedToken_ = std::move(token);
    }
    std::vector<Call> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clearCalls() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    // Off the main thread while the file systems' queue has work under way: the question comes from it.
    static bool onQueue() {
        return !ns::RunLoop::isMainThread() && KPXFileSystem::operationQueue()->operationCount() > 0;
    }
    void record(Call call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    std::mutex mutex_;
    std::optional<std::string> token_;
    std::optional<std::string> refreshedToken_ = std::string("renewed");
    std::vector<Call> calls_;
};

}  // namespace kpx::testing
