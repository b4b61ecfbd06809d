#include "platform/net/connection_engine.h"

namespace net::detail {

ConnectionEngine& ConnectionEngine::shared() {
    // Never destroyed: connections may still be running while the process exits.
    static ConnectionEngine* engine = new ConnectionEngine;
    return *engine;
}

ConnectionEngine::ConnectionEngine() : thread_([this] { run(); }) { thread_.detach(); }

void ConnectionEngine::add(std::uint64_t id, std::unique_ptr<CurlTransfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        added_.emplace_back(id, std::move(transfer));
    }
    transfers_.wakeUp();
}

void ConnectionEngine::cancel(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        cancelled_.push_back(id);
    }
    transfers_.wakeUp();
}

void ConnectionEngine::run() {
    for (;;) {
        decltype(added_) added;
        std::vector<std::uint64_t> cancelled;
        {
            std::lock_guard lock(mutex_);
            added.swap(added_);
            cancelled.swap(cancelled_);
        }
        for (auto& [id, transfer] : added) transfers_.add(id, std::move(transfer));
        for (auto id : cancelled) transfers_.remove(id);
        transfers_.perform();
        // Idle timeouts are checked on every turn, so a turn comes at least this often while work is running.
        transfers_.wait(transfers_.empty() ? 60'000 : 50);
    }
}

}  // namespace net::detail
