#pragma once
// Helpers for the HTTP layer's tests: sending on a worker thread (the loader refuses the main thread), an
// observer that writes down what it hears, and caller streams kept in memory.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assetkit/core/network/http_request.h"

namespace http_test {

using assetra::network::HttpRequest;
using assetra::network::HttpResult;

inline std::shared_ptr<HttpRequest> MakeRequest(const std::string& url,
                                                std::shared_ptr<assetra::network::HttpRequestObserver> observer = nullptr) {
    auto request = HttpRequest::Create();
    request->SetUrl(url);
    request->SetObserver(observer);
    return request;
}

inline HttpResult SendOnWorker(const std::shared_ptr<HttpRequest>& request) {
    HttpResult result = 0;
    std::thread worker([&] { result = request->Send(); });
    worker.join();
    return result;
}

// Each event as a word: "begin", "response <status>", "received <elapsed>/<total>", "sent <elapsed>/<total>",
// "end". Calls back into the request from each event, which would hang if it were told under the lock.
class RecordingObserver : public assetra::network::HttpRequestObserver {
public:
    void OnRequestBegin(const std::shared_ptr<HttpRequest>& request) override { Record(request, "begin"); }
    void OnRequestEnd(const std::shared_ptr<HttpRequest>& request, double) override { Record(request, "end"); }
    void OnResponseReceived(const std::shared_ptr<HttpRequest>& request,
                            const std::shared_ptr<const assetra::network::HttpResponse>& response, double) override {
        Record(request, "response " + std::to_string(response->GetHttpResult()));
    }
    void OnDataReceived(const std::shared_ptr<HttpRequest>& request, const ProgressInfo& progress, double) override {
        Record(request, "received " + Progress(progress));
    }
    void OnDataSent(const std::shared_ptr<HttpRequest>& request, const ProgressInfo& progress, double) override {
        Record(request, "sent " + Progress(progress));
    }

    std::vector<std::string> Events() const {
        std::lock_guard lock(mMutex);
        return mEvents;
    }
    // The events without the progress ones, which come in as many steps as the network makes.
    std::vector<std::string> Milestones() const {
        std::vector<std::string> milestones;
        for (const auto& event : Events()) {
            if (event.rfind("received", 0) != 0 && event.rfind("sent", 0) != 0) milestones.push_back(event);
        }
        return milestones;
    }
    std::vector<std::string> EventsStartingWith(const std::string& word) const {
        std::vector<std::string> found;
        for (const auto& event : Events()) {
            if (event.rfind(word, 0) == 0) found.push_back(event);
        }
        return found;
    }

private:
    static std::string Progress(const ProgressInfo& progress) {
        return std::to_string(progress.mBytesElapsed) + "/" + std::to_string(progress.mBytesTotal);
    }
    void Record(const std::shared_ptr<HttpRequest>& request, const std::string& event) {
        bool sameRequest = request && !request->GetUrl().empty();
        std::lock_guard lock(mMutex);
        mEvents.push_back(sameRequest ? event : event + " (no request)");
    }

    mutable std::mutex mMutex;
    std::vector<std::string> mEvents;
};

class MemoryInputStream : public assetra::network::InputStream {
public:
    explicit MemoryInputStream(std::string bytes) : mBytes(std::move(bytes)) {}
    long long Read(std::uint8_t* buffer, std::size_t capacity) override {
        std::size_t n = std::min(capacity, mBytes.size() - mOffset);
        std::copy_n(mBytes.data() + mOffset, n, buffer);
        mOffset += n;
        return static_cast<long long>(n);
    }

private:
    std::string mBytes;
    std::size_t mOffset = 0;
};

class MemoryOutputStream : public assetra::network::OutputStream {
public:
    bool IsOpen() const override { return mOpen; }
    void Open() override {
        mOpen = true;
        ++mOpens;
    }
    bool Write(const std::uint8_t* bytes, std::size_t length) override {
        if (!mOpen) return false;
        mBytes.append(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    void Close() override {
        mOpen = false;
        ++mCloses;
    }

    std::string mBytes;
    bool mOpen = false;
    int mOpens = 0;
    int mCloses = 0;
};

}  // namespace http_test
