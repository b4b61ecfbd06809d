#pragma once
// The host's view of an asynchronous cloud-storage request, the progress it reports, and the proxy
// through which a blocking request tells whoever runs it what it is sending and what came back.

#include <array>
#include <cstdint>
#include <memory>

#include "assetkit/core/network/http_request.h"
#include "assetkit/core/network/http_types.h"
#include "assetkit/core/nimbo/result.h"

namespace assetra::nimbo {

struct TransferProgressInfo {
    std::uint64_t mBytesTransferred = 0;
    std::uint64_t mBytesExpected = 0;
};

class Task {
public:
    // 0 lowest; the host uses 1.
    enum Priority : std::int32_t {
        kPriorityLow = 0,
        kPriorityNormal = 1,
        kPriorityHigh = 2,
    };

    // Worker step started, request began, first body bytes sent, body sent, response received, first
    // body bytes received, body received, request ended, worker step ended, finalised.
    using Timestamps = std::array<double, 10>;

    virtual ~Task() = default;
    virtual Result GetResult() const = 0;
    virtual int GetHTTPStatus() const = 0;
    // May be empty.
    virtual std::shared_ptr<const network::HeaderMap> GetResponseHeaders() const = 0;
    virtual Priority GetPriority() const = 0;
    virtual void ChangePriority(Priority priority) = 0;
    virtual void Cancel() = 0;
    virtual bool IsCancelled() const = 0;
    virtual Timestamps GetTimestamps() const = 0;
};

class TaskProxy {
public:
    virtual ~TaskProxy() = default;
    virtual void ChangeHttpRequest(const std::shared_ptr<network::HttpRequest>& request) {}
    virtual void ResetHttpRequest() {}
    virtual void ChangeResponseHeaders(const network::HeaderMap& headers) {}
    virtual void ChangeHTTPStatus(int status) {}
};

}  // namespace assetra::nimbo
