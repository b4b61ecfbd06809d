#pragma once
// Inside the net library only: a curl multi handle and the transfers it runs, all driven by one thread.

#include <cstdint>
#include <map>
#include <memory>

#include "platform/net/curl_transfer.h"

typedef void CURLM;

namespace net::detail {

class TransferSet {
public:
    TransferSet();
    ~TransferSet();
    TransferSet(const TransferSet&) = delete;
    TransferSet& operator=(const TransferSet&) = delete;

    void add(std::uint64_t id, std::unique_ptr<CurlTransfer> transfer);
    // Drops it without telling its observer anything; nothing when it has already ended.
    void remove(std::uint64_t id);
    // Ends it with `error` (a cancellation) and drops it.
    void endWithError(std::uint64_t id, const ns::ErrorPtr& error);
    bool contains(std::uint64_t id) const { return transfers_.count(id) > 0; }
    bool empty() const { return transfers_.empty(); }

    // Moves every transfer along as far as it can without waiting, and ends those that finished, failed or
    // stayed idle past their timeout.
    void perform();
    // Waits for network activity, wakeUp() or `milliseconds`.
    void wait(int milliseconds);
    // Any thread.
    void wakeUp();

private:
    CURLM* multi_;
    std::map<std::uint64_t, std::unique_ptr<CurlTransfer>> transfers_;
};

}  // namespace net::detail
