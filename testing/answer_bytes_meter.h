#pragma once
// While it lives, counts the answer bytes every load of the process hands on to its caller, so a test can
// tell how much of a hostile answer a client took in (without measuring the process). Header only: link
// dorvo_net.
//
//   test_http::AnswerBytesMeter meter;
//   ... run the client against an endless answer ...
//   EXPECT_LE(meter.largestBody(), Client::kMaximumReplyBytes);

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/net/test_hooks.h"

namespace test_http {

class AnswerBytesMeter {
public:
    AnswerBytesMeter() {
        net::setResponseBodyMeterForTesting([this](const net::URL&, std::size_t piece, std::int64_t body) {
            std::lock_guard lock(mutex_);
            largest_ = std::max(largest_, body);
            total_ += static_cast<std::int64_t>(piece);
        });
    }
    ~AnswerBytesMeter() { net::setResponseBodyMeterForTesting(nullptr); }
    AnswerBytesMeter(const AnswerBytesMeter&) = delete;
    AnswerBytesMeter& operator=(const AnswerBytesMeter&) = delete;

    // The most bytes of one answer body handed on.
    std::int64_t largestBody() const {
        std::lock_guard lock(mutex_);
        return largest_;
    }
    // All answer bytes handed on, every load together.
    std::int64_t totalBytes() const {
        std::lock_guard lock(mutex_);
        return total_;
    }

private:
    mutable std::mutex mutex_;
    std::int64_t largest_ = 0;
    std::int64_t total_ = 0;
};

}  // namespace test_http
