#include "platform/net/test_hooks.h"

#include <atomic>
#include <mutex>

namespace net {

namespace {

struct Hooks {
    std::mutex mutex;
    std::atomic<bool> metering{false};
    ResponseBodyMeter meter;
    std::string certificates;
};

Hooks& hooks() {
    static Hooks shared;
    return shared;
}

}  // namespace

void setResponseBodyMeterForTesting(ResponseBodyMeter meter) {
    auto& h = hooks();
    std::lock_guard lock(h.mutex);
    h.metering = static_cast<bool>(meter);
    h.meter = std::move(meter);
}

void setTrustedCertificatesForTesting(std::string pem) {
    auto& h = hooks();
    std::lock_guard lock(h.mutex);
    h.certificates = std::move(pem);
}

namespace detail {

void meterResponseBody(const URL& requestURL, std::size_t pieceLength, std::int64_t bodyBytes) {
    auto& h = hooks();
    if (!h.metering) return;
    // Called under the lock, so that once the meter is taken away no load still reaches it.
    std::lock_guard lock(h.mutex);
    if (h.meter) h.meter(requestURL, pieceLength, bodyBytes);
}

std::string certificatesTrustedByTests() {
    auto& h = hooks();
    std::lock_guard lock(h.mutex);
    return h.certificates;
}

}  // namespace detail

}  // namespace net
