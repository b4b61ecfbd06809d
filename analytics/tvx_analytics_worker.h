#pragma once
// The hit queue and its sender. Every built hit is stored in the hit database first; one send loop at a time
// takes the stored hits out, oldest first, and requests them from the tracking server one by one, while the
// user has opted in and the network is reachable. Every database call runs on the worker's serial database
// queue, the loop on its serial send queue.
//
// Only a 2xx answer counts as sent. With offline tracking, a hit that meets a recoverable network failure or a
// 5xx answer stays stored, and the sender cools down (at most 30 seconds of the SDK's clock, less when the
// network goes away) before it tries again; hits then survive the process and go out at a later launch with
// their own time stamps. Without offline tracking a hit that is more than 5 seconds old when its turn comes,
// or that fails, is dropped. Any other answer removes the hit as invalid.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "analytics/tvx_hit_database.h"
#include "platform/foundation/observer_token.h"
#include "platform/foundation/operation_queue.h"
#include "platform/net/reachability.h"
#include "platform/net/url_connection.h"

inline constexpr const char* kTVXHitDatabaseFileName = "TVXMobileDataCache.sqlite";
// The most answer bytes a hit request takes in: nothing of the answer is read beyond its status, so a longer
// one fails the request (and the hit goes the way of any failed hit) rather than hold the sender.
inline constexpr std::int64_t kTVXHitAnswerMaximumBytes = 64 * 1024;

class TVXAnalyticsWorker : public std::enable_shared_from_this<TVXAnalyticsWorker> {
public:
    // Loads one request: the body, or nothing with the error (the platform's synchronous load).
    using Transport = std::function<std::optional<ns::Data>(const net::URLRequest&, net::HTTPURLResponsePtr*,
                                                            ns::ErrorPtr*)>;
    struct Environment {
        // Where reachability comes from; null: the system's internet reachability.
        std::shared_ptr<net::ReachabilitySource> reachabilitySource;
        // Null: the platform's synchronous URL loading.
        Transport transport;
        // Empty: the file in the SDK's cache directory.
        std::string databasePath;
    };

    // The process's worker, set up on first use.
    static std::shared_ptr<TVXAnalyticsWorker> sharedInstance();
    static std::shared_ptr<TVXAnalyticsWorker> make(Environment environment);
    // Puts a worker in place of the shared one (nullptr: the next use sets a new one up).
    static void setSharedInstanceForTesting(std::shared_ptr<TVXAnalyticsWorker> worker);

    explicit TVXAnalyticsWorker(Environment environment);
    // Lets the queued database work and a running loop finish first.
    ~TVXAnalyticsWorker();
    TVXAnalyticsWorker(const TVXAnalyticsWorker&) = delete;
    TVXAnalyticsWorker& operator=(const TVXAnalyticsWorker&) = delete;

    // Stores a hit (its URL tail and time stamp) unless the user opted out; wakes the sender while opted in.
    void queueTimestamp(const std::string& tail, std::int64_t timestamp);
    // Starts the send loop unless one is running (which then looks again before it ends).
    void kick();
    // The number of stored hits; waits for the database queue, so never call it from there.
    unsigned queueSize();
    // Deletes every stored hit (queued behind earlier database work).
    void clearAllHits();

    bool networkAvailable() const { return networkAvailable_.load(); }

    // Returns when the processing queue, the database queue and the send loop have nothing left to do.
    void waitUntilIdleForTesting();

private:
    void setUp();
    void reachabilityChanged();
    void runSendLoop();
    void sendStoredHits();
    // One attempt at the oldest hit; false when the loop should stop (no server configured).
    bool sendHit(const TVXHitDatabase::Hit& hit, bool offline);
    void coolDown();
    std::string baseURL();
    void scheduleRemove(std::int64_t id);
    std::optional<TVXHitDatabase::Hit> readOldest();

    Environment environment_;
    std::shared_ptr<net::Reachability> reachability_;
    ns::ObserverToken reachabilityToken_;
    std::atomic<bool> networkAvailable_{true};
    std::shared_ptr<ns::OperationQueue> databaseQueue_;
    std::shared_ptr<ns::OperationQueue> sendQueue_;
    std::unique_ptr<TVXHitDatabase> database_;  // database queue only

    std::mutex loopMutex_;
    bool loopRunning_ = false;
    bool lookAgain_ = false;

    // Send queue only.
    std::int64_t lastSentTimestamp_ = 0;
    std::optional<std::string> baseURL_;
};
