#pragma once
// A token source for the cloud-storage client's tests.

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "assetkit/core/nimbo/access_token_provider.h"
#include "platform/foundation/run_loop.h"

namespace nimbo_test {

using assetra::nimbo::AccessTokenProvider;

// The embedding code's token source as a test scripts it: how it answers a request, and the token it
// hands out. Requests it accepts are kept for the test to answer.
class ScriptedTokenProvider : public AccessTokenProvider {
public:
    enum class Start { kAccept, kRefuse, kThrow };

    explicit ScriptedTokenProvider(std::string token) : mToken(std::move(token)) {}

    std::string GetAccessToken() const override {
        std::lock_guard lock(mMutex);
        ++mReads;
        if (mThrowOnRead) throw std::runtime_error("no token");
        return mToken;
    }

    bool RequestAccessToken(bool force, Completion completion) override {
        std::lock_guard lock(mMutex);
        EXPECT_TRUE(ns::RunLoop::isMainThread());
        mForces.push_back(force);
        if (mStart == Start::kThrow) throw std::runtime_error("cannot ask");
        if (mStart == Start::kRefuse) return false;
        mPending = std::move(completion);
        return true;
    }

    // Main thread: the account layer's answer to the pending request.
    void Answer(bool available, const std::string& token = {}) {
        Completion completion;
        {
            std::lock_guard lock(mMutex);
            if (available) mToken = token;
            completion = std::move(mPending);
            mPending = nullptr;
        }
        ASSERT_TRUE(completion);
        completion(available);
    }

    bool HasPending() const {
        std::lock_guard lock(mMutex);
        return static_cast<bool>(mPending);
    }
    int Requests() const {
        std::lock_guard lock(mMutex);
        return static_cast<int>(mForces.size());
    }
    std::vector<bool> Forces() const {
        std::lock_guard lock(mMutex);
        return mForces;
    }
    int Reads() const {
        std::lock_guard lock(mMutex);
        return mReads;
    }
    void SetStart(Start start) {
        std::lock_guard lock(mMutex);
        mStart = start;
    }
    void SetThrowOnRead(bool value) {
        std::lock_guard lock(mMutex);
        mThrowOnRead = value;
    }
    Completion TakePending() {
        std::lock_guard lock(mMutex);
        Completion completion = std::move(mPending);
        mPending = nullptr;
        return completion;
    }

private:
    mutable std::mutex mMutex;
    std::string mToken;
    Start mStart = Start::kAccept;
    bool mThrowOnRead = false;
    mutable int mReads = 0;
    std::vector<bool> mForces;
    Completion mPending;
};

}  // namespace nimbo_test
