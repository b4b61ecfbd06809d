#include "platform/net/transfer_set.h"

#include <curl/curl.h>

#include <vector>

#include "platform/net/url_error.h"

namespace net::detail {

TransferSet::TransferSet() : multi_(curl_multi_init()) {}

TransferSet::~TransferSet() {
    for (auto& [id, transfer] : transfers_) curl_multi_remove_handle(multi_, transfer->handle());
    transfers_.clear();
    curl_multi_cleanup(multi_);
}

void TransferSet::add(std::uint64_t id, std::unique_ptr<CurlTransfer> transfer) {
    curl_multi_add_handle(multi_, transfer->handle());
    transfers_[id] = std::move(transfer);
}

void TransferSet::remove(std::uint64_t id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    curl_multi_remove_handle(multi_, it->second->handle());
    transfers_.erase(it);
}

void TransferSet::endWithError(std::uint64_t id, const ns::ErrorPtr& error) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    curl_multi_remove_handle(multi_, it->second->handle());
    auto transfer = std::move(it->second);
    transfers_.erase(it);
    transfer->end(error);
}

void TransferSet::perform() {
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CurlTransfer* done = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
        CURLcode result = message->data.result;
        for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
            if (it->second.get() != done) continue;
            curl_multi_remove_handle(multi_, done->handle());
            std::uint64_t id = it->first;
            auto transfer = std::move(it->second);
            transfers_.erase(it);
            if (transfer->complete(result)) add(id, std::move(transfer));
            break;
        }
    }
    auto now = std::chrono::steady_clock::now();
    std::vector<std::uint64_t> idle;
    for (const auto& [id, transfer] : transfers_) {
        if (transfer->isIdlePast(now)) idle.push_back(id);
    }
    for (auto id : idle) {
        auto it = transfers_.find(id);
        endWithError(id, makeURLError(NSURLErrorTimedOut, &it->second->request().url()));
    }
}

void TransferSet::wait(int milliseconds) { curl_multi_poll(multi_, nullptr, 0, milliseconds, nullptr); }

void TransferSet::wakeUp() { curl_multi_wakeup(multi_); }

}  // namespace net::detail
