#pragma once
// Inside the net library only: the one worker thread that carries every asynchronous connection, over one
// curl multi handle. It lives as long as the process.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/transfer_set.h"

namespace net::detail {

class ConnectionEngine {
public:
    static ConnectionEngine& shared();

    // Any thread.
    void add(std::uint64_t id, std::unique_ptr<CurlTransfer> transfer);
    // Drops the transfer without a word to its observer (nothing when it has ended).
    void cancel(std::uint64_t id);
    std::uint64_t nextId() { return ++lastId_; }

private:
    ConnectionEngine();
    void run();

    std::mutex mutex_;
    std::vector<std::pair<std::uint64_t, std::unique_ptr<CurlTransfer>>> added_;
    std::vector<std::uint64_t> cancelled_;
    std::atomic<std::uint64_t> lastId_{0};
    TransferSet transfers_;  // the worker thread's alone
    std::thread thread_;
};

}  // namespace net::detail
