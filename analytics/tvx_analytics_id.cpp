#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "analytics/tvx_identifiers.h"
#include "analytics/tvx_mobile_config.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_server_address.h"
#include "platform/foundation/json.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/uuid.h"
#include "platform/net/url_connection.h"

namespace {

constexpr double kIdentifierTimeout = 0.5;
constexpr std::size_t kIdentifierLength = 33;
// The identifier answer is a few dozen bytes; anything past this is not one.
constexpr std::int64_t kIdentifierReplyMaximumBytes = 4096;

// The id once known in this process. Unlike the other kept values it may stay unknown for a while: before
// the user opted in there is nobody to ask and nothing is made up.
struct KeptAID {
    std::mutex mutex;
    std::optional<std::string> value;
};

KeptAID& keptAID() {
    static KeptAID kept;
    return kept;
}

std::optional<std::string> idFromBody(const ns::Data& body) {
    auto json = ns::jsonFromData(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    if (!json || !json->isDictionary()) return std::nullopt;
    const ns::Value* id = json->find("id");
    if (!id || !id->isString() || ns::utf16Length(id->stringValue()) != kIdentifierLength) return std::nullopt;
    return id->stringValue();
}

// Only a successful answer names an id: an error page's body is not the server's word.
std::optional<std::string> askServer(const net::URLRequest& request) {
    net::HTTPURLResponsePtr response;
    ns::ErrorPtr error;
    auto body = net::URLConnection::sendSynchronousRequest(request, &response, &error);
    if (!body || !response || response->statusCode() < 200 || response->statusCode() > 299) return std::nullopt;
    return idFromBody(*body);
}

// The load runs on a thread of its own that ends with it, so nothing the network library keeps per thread
// stays behind on the caller's long-lived queue. The main thread may not load synchronously (its run loop
// would stall) and waits for that thread no longer than the request's own time-out; any other caller waits
// for the load to end.
std::optional<std::string> askServerOnItsOwnThread(const net::URLRequest& request) {
    struct Outcome {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::optional<std::string> id;
    };
    auto outcome = std::make_shared<Outcome>();
    std::thread loader([outcome, request] {
        auto id = askServer(request);
        std::lock_guard lock(outcome->mutex);
        outcome->id = std::move(id);
        outcome->finished = true;
        outcome->done.notify_all();
    });
    if (!ns::RunLoop::isMainThread()) {
        loader.join();
        return outcome->id;
    }
    loader.detach();
    std::unique_lock lock(outcome->mutex);
    outcome->done.wait_for(lock, std::chrono::duration<double>(kIdentifierTimeout),
                           [&] { return outcome->finished; });
    return outcome->finished ? outcome->id : std::nullopt;
}

std::optional<std::string> idFromTrackingServer() {
    auto config = TVXMobileConfig::sharedInstance();
    std::string origin = TVXServerOrigin(config->trackingServer(), config->ssl());
    if (origin.empty()) return std::nullopt;
    auto url = net::URL::URLWithString(origin + "/id");
    if (!url) return std::nullopt;
    net::URLRequest request(*url, net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, kIdentifierTimeout);
    request.setMaximumResponseBodySize(kIdentifierReplyMaximumBytes);
    return askServerOnItsOwnThread(request);
}

char randomDigitFrom(std::string_view digits) { return digits[TVXRandomUInt32() % digits.size()]; }

}  // namespace

std::string TVXMakeLocalAID() {
    std::string hex;
    for (char c : ns::uuidString()) {
        if (c != '-') hex.push_back(c);
    }
    // Without randomness from the system there is no UUID; the id is still made of random digits.
    while (hex.size() < 32) hex.push_back("0123456789ABCDEF"[TVXRandomUInt32() % 16]);
    std::string first = hex.substr(0, 16);
    std::string second = hex.substr(16, 16);
    constexpr std::string_view kFirstDigits = "01234567";
    constexpr std::string_view kSecondDigits = "0123";
    if (kFirstDigits.find(first[0]) == std::string_view::npos) first[0] = randomDigitFrom(kFirstDigits);
    if (kSecondDigits.find(second[0]) == std::string_view::npos) second[0] = randomDigitFrom(kSecondDigits);
    return first + "-" + second;
}

std::optional<std::string> TVXGetAID() {
    auto& kept = keptAID();
    std::lock_guard lock(kept.mutex);
    if (kept.value) return kept.value;
    auto defaults = ns::UserDefaults::standard();
    auto stored = defaults->objectForKey(kTVXAIDDefaultsKey);
    if (stored.isString() && !stored.stringValue().empty()) {
        kept.value = stored.stringValue();
        return kept.value;
    }
    // Asking the tracking server is itself a request: it waits for the user's yes. An id made here instead
    // would be stored for good, and the server never asked.
    if (!TVXMobileConfigMayConnect()) return std::nullopt;
    std::string id = idFromTrackingServer().value_or(std::string());
    if (id.empty()) id = TVXMakeLocalAID();
    defaults->setString(id, kTVXAIDDefaultsKey);
    defaults->synchronize();
    kept.value = id;
    return kept.value;
}

void TVXForgetAIDForTesting() {
    auto& kept = keptAID();
    std::lock_guard lock(kept.mutex);
    kept.value.reset();
}
