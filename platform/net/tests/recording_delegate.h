#pragma once
// What the asynchronous loading tests share: a delegate that writes every callback into a log that outlives
// it, and a way to run the main loop until something has happened.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/net/url_connection.h"

namespace net_test {

struct LoadLog {
    // "response 200", "data", "sent", "finish", "fail -1005"; consecutive pieces of one kind are one entry.
    std::vector<std::string> events;
    std::string body;
    int dataCallbacks = 0;
    net::HTTPURLResponsePtr response;
    ns::ErrorPtr error;
    bool ended = false;
    bool offMainThread = false;

    void add(const std::string& event) {
        if (!ns::RunLoop::isMainThread()) offMainThread = true;
        if (events.empty() || events.back() != event || (event != "data" && event != "sent")) events.push_back(event);
    }
};

class RecordingDelegate : public net::URLConnectionDelegate {
public:
    explicit RecordingDelegate(std::shared_ptr<LoadLog> log) : log_(std::move(log)) {}

    std::function<void(const net::URLConnectionPtr&)> onData;

    void connectionDidReceiveResponse(const net::URLConnectionPtr&, const net::HTTPURLResponsePtr& response) override {
        log_->response = response;
        log_->add("response " + std::to_string(response->statusCode()));
    }
    void connectionDidReceiveData(const net::URLConnectionPtr& connection, const ns::Data& data) override {
        log_->body.append(data.begin(), data.end());
        ++log_->dataCallbacks;
        log_->add("data");
        if (onData) onData(connection);
    }
    void connectionDidSendBodyData(const net::URLConnectionPtr&, std::int64_t, std::int64_t, std::int64_t) override {
        log_->add("sent");
    }
    void connectionDidFinishLoading(const net::URLConnectionPtr&) override {
        log_->ended = true;
        log_->add("finish");
    }
    void connectionDidFailWithError(const net::URLConnectionPtr&, const ns::ErrorPtr& error) override {
        log_->ended = true;
        log_->error = error;
        log_->add("fail " + std::to_string(error->code()));
    }

private:
    std::shared_ptr<LoadLog> log_;
};

// Runs the main loop's posted calls until `done` or `seconds` have passed; answers `done()`.
inline bool runMainLoopUntil(const std::function<bool()>& done, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    ns::RunLoop::main().runUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
    return done();
}

// Runs the main loop for a while, for tests that check nothing more arrives.
inline void runMainLoopFor(double seconds) {
    runMainLoopUntil([] { return false; }, seconds);
}

}  // namespace net_test
