/*
 * Stores analytics hits in a database and sends them one by one to the tracking server. Database
 * operations run on one serial queue and a single send loop on another, which asks the first for
 * each hit. queueTimestamp() inserts a hit and kicks the loop, which goes on while the user is
 * opted in and the network is reachable. With offline tracking on, a hit survives recoverable
 * failures and is retried after a pause; without it, one attempt is all it gets. The send loop
 * waits for the database queue, so work there must never wait for the send loop.
 */
#include "analytics/tvx_analytics_worker.h"

#include "analytics/tvx_awaited_aid.h"
#include "analytics/tvx_identifiers.h"
#include "analytics/tvx_log.h"
#include "analytics/tvx_mobile_config.h"
#include "analytics/tvx_query_string.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_server_address.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/url_error.h"

namespace {

constexpr int kCoolDownSeconds = 30;
// Applies only with offline tracking off: at time 1000 a hit stamped 994 is dropped, while one
// stamped 995 is still sent.
constexpr std::int64_t kStaleHitSeconds = 5;

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<TVXAnalyticsWorker>& sharedSlot() {
    static std::shared_ptr<TVXAnalyticsWorker> worker;
    return worker;
}

// One operation at a time keeps the order of adding, which the worker relies on: a removal queued
// before a read is done when the read runs.
std::shared_ptr<ns::OperationQueue> serialQueue() {
    auto queue = ns::OperationQueue::make();
    queue->setMaxConcurrentOperationCount(1);
    return queue;
}

// Tells a passing network failure, where the same hit may succeed later, from a final one. No
// error object, or an error of another domain, counts as final.
bool isRecoverable(const ns::ErrorPtr& error) {
    if (!error || error->domain() != ns::NSURLErrorDomain) return false;
    switch (error->code()) {
        case net::NSURLErrorTimedOut:
        case net::NSURLErrorCannotFindHost:
        case net::NSURLErrorCannotConnectToHost:
        case net::NSURLErrorNetworkConnectionLost:
        case net::NSURLErrorNotConnectedToInternet:
        case -1020:  // data not allowed (a mobile network the user turned off)
            return true;
        default:
            return false;
    }
}

// The hit's own "ts" pair, at the top level of the query, gets the new stamp; a caller's context data may
// hold a "ts" of its own inside the "c" group, which stays as it is.
std::string replacingTimestamp(const std::string& tail, std::int64_t from, std::int64_t to) {
    std::size_t query = tail.find('?');
    if (query == std::string::npos) return tail;
    const std::string wanted = "ts=" + std::to_string(from);
    std::string out = tail.substr(0, query + 1);
    // A token without "=" that ends in a dot opens a group, and one that starts with a dot closes
    // it. With from 5 and to 9, "?c.&ts=5&.c&ts=5" becomes "?c.&ts=5&.c&ts=9": the first pair is
    // at depth 1, the second at depth 0.
    int depth = 0;
    std::size_t start = query + 1;
    bool first = true;
    // The start may equal the size: a tail ending in "&" has an empty last token, and visiting it
    // keeps that "&" in the result.
    while (start <= tail.size()) {
        std::size_t end = tail.find('&', start);
        if (end == std::string::npos) end = tail.size();
        std::string token = tail.substr(start, end - start);
        bool pair = token.find('=') != std::string::npos;
        if (!pair && token.size() > 1 && token.back() == '.') {
            ++depth;
        } else if (!pair && token.size() > 1 && token.front() == '.') {
            --depth;
        } else if (depth == 0 && token == wanted) {
            token = "ts=" + std::to_string(to);
        }
        if (!first) out += "&";
        out += token;
        first = false;
        if (end == tail.size()) break;
        start = end + 1;
    }
    return out;
}

}  // namespace

std::shared_ptr<TVXAnalyticsWorker> TVXAnalyticsWorker::sharedInstance() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    // The worker is made under the lock, so two threads asking at once cannot create two of them
    // on the same database file.
    if (!slot) slot = make({});
    return slot;
}

void TVXAnalyticsWorker::setSharedInstanceForTesting(std::shared_ptr<TVXAnalyticsWorker> worker) {
    // The old worker is released only after the lock is gone. Its destructor waits for its queues,
    // and an operation there that asked for the shared instance would otherwise block on this
    // mutex.
    std::shared_ptr<TVXAnalyticsWorker> old;
    {
        std::lock_guard lock(sharedMutex());
        old = std::exchange(sharedSlot(), std::move(worker));
    }
}

// Setting up is a second step because weak_from_this() works only once a shared_ptr owns the
// object, which is not yet so in the constructor.
std::shared_ptr<TVXAnalyticsWorker> TVXAnalyticsWorker::make(Environment environment) {
    auto worker = std::make_shared<TVXAnalyticsWorker>(std::move(environment));
    worker->setUp();
    return worker;
}

TVXAnalyticsWorker::TVXAnalyticsWorker(Environment environment)
    : environment_(std::move(environment)), databaseQueue_(serialQueue()), sendQueue_(serialQueue()) {
    if (!environment_.transport) {
        environment_.transport = [](const net::URLRequest& request, net::HTTPURLResponsePtr* response,
                                    ns::ErrorPtr* error) {
            return net::URLConnection::sendSynchronousRequest(request, response, error);
        };
    }
    if (environment_.databasePath.empty()) {
        environment_.databasePath = TVXGetCacheDirectory() + "/" + kTVXHitDatabaseFileName;
    }
}

TVXAnalyticsWorker::~TVXAnalyticsWorker() {
    reachabilityToken_.remove();
    sendQueue_->waitUntilAllOperationsAreFinished();
    databaseQueue_->waitUntilAllOperationsAreFinished();
    database_.reset();
}

void TVXAnalyticsWorker::setUp() {
    reachability_ = environment_.reachabilitySource
                        ? net::Reachability::reachabilityWithSource(environment_.reachabilitySource)
                        : net::Reachability::reachabilityForInternetConnection();
    networkAvailable_ = reachability_->currentReachabilityStatus() != net::NotReachable;
    // The observer holds only a weak reference, so the notification centre does not keep the
    // worker alive.
    std::weak_ptr<TVXAnalyticsWorker> weakSelf = weak_from_this();
    reachabilityToken_ = ns::NotificationCenter::defaultCenter()->addObserver(
        net::kReachabilityChangedNotification, reachability_, [weakSelf](const ns::Notification&) {
            if (auto self = weakSelf.lock()) self->reachabilityChanged();
        });
    // The notifier is started from the main thread. The block captures the monitor and not the
    // worker, so it may run after the worker is gone.
    auto monitor = reachability_;
    if (ns::RunLoop::isMainThread()) {
        monitor->startNotifier();
    } else {
        ns::RunLoop::main().performOnMainThread([monitor] { monitor->startNotifier(); });
    }
    // This is the first operation on the queue, so every later one finds the database open.
    databaseQueue_->addOperationWithBlock(
        [this, path = environment_.databasePath] { database_ = std::make_unique<TVXHitDatabase>(path); });
    // Hits left in the file by an earlier run go out without waiting for a new one.
    kick();
}

void TVXAnalyticsWorker::reachabilityChanged() {
    bool available = reachability_->currentReachabilityStatus() != net::NotReachable;
    networkAvailable_ = available;
    if (available) {
        TVXLogDebugFormat("Analytics - Network status changed(reachable)");
        // The loop stops while the network is away, so its return has to start it again.
        kick();
    } else {
        TVXLogDebugFormat("Analytics - Network status changed(unreachable)");
    }
}

void TVXAnalyticsWorker::queueTimestamp(const std::string& tail, std::int64_t timestamp) {
    // Opted-out hits are dropped before they reach the store. Those of an undecided user are
    // stored without a kick and wait.
    if (TVXMobileConfigGetPrivacyStatus() == kTVXPrivacyStatusOptOut) {
        TVXLogDebugFormat("Analytics - Ignoring hit due to privacy status being opted out");
        return;
    }
    databaseQueue_->addOperationWithBlock([this, tail, timestamp] {
        database_->insert(tail, timestamp);
        // The kick comes after the insert, so the loop it starts can see the new row. The status
        // is read again because it may have changed while the operation was queued.
        if (TVXMobileConfigGetPrivacyStatus() == kTVXPrivacyStatusOptIn) kick();
    });
}

// Ensures that at most one send loop is queued or running. If one is, the kick only leaves a note
// in lookAgain_; otherwise it claims the loop under the lock and queues it.
void TVXAnalyticsWorker::kick() {
    {
        std::lock_guard lock(loopMutex_);
        if (loopRunning_) {
            lookAgain_ = true;
            return;
        }
        loopRunning_ = true;
        lookAgain_ = false;
    }
    sendQueue_->addOperationWithBlock([this] { runSendLoop(); });
}

// Waits for the count, so the answer covers the inserts queued before it. Calling this from the
// database queue would deadlock, since that queue runs one operation at a time.
unsigned TVXAnalyticsWorker::queueSize() {
    unsigned count = 0;
    auto operation = ns::BlockOperation::make([this, &count] { count = database_->count(); });
    databaseQueue_->addOperation(operation);
    operation->waitUntilFinished();
    return count;
}

void TVXAnalyticsWorker::clearAllHits() {
    databaseQueue_->addOperationWithBlock([this] { database_->removeAll(); });
}

void TVXAnalyticsWorker::waitUntilIdleForTesting() {
    // Follows the path of a hit: the analytics queue creates it, the database queue stores it and
    // kicks the loop, the send queue sends it, and the last wait covers the removals the sending
    // queued.
    TVXGetProcessingQueueAnalytics()->waitUntilAllOperationsAreFinished();
    databaseQueue_->waitUntilAllOperationsAreFinished();
    sendQueue_->waitUntilAllOperationsAreFinished();
    databaseQueue_->waitUntilAllOperationsAreFinished();
}

// A kick that arrives while the loop runs is not lost: the loop looks once more before it ends, so a hit
// stored just as the store ran empty still goes out.
void TVXAnalyticsWorker::runSendLoop() {
    for (;;) {
        sendStoredHits();
        // Checking the note and giving up the loop happen under one lock. A kick therefore comes
        // either before, and is seen here, or after, and queues a new loop.
        std::lock_guard lock(loopMutex_);
        if (!lookAgain_) {
            loopRunning_ = false;
            return;
        }
        lookAgain_ = false;
    }
}

void TVXAnalyticsWorker::sendStoredHits() {
    auto config = TVXMobileConfig::sharedInstance();
    // Read once per pass, so a change of this setting takes effect with the next pass.
    bool offline = config->offlineTrackingEnabled();
    // Both conditions are checked before every hit, so opting out or losing the network stops the
    // sending after the current one.
    while (config->privacyStatus() == kTVXPrivacyStatusOptIn && networkAvailable_) {
        // The send queue blocks here until the database queue has answered. Any removal scheduled
        // for the previous hit was queued earlier, so that hit is not read twice.
        auto hit = readOldest();
        if (!hit || !sendHit(*hit, offline)) return;
    }
}

std::optional<TVXHitDatabase::Hit> TVXAnalyticsWorker::readOldest() {
    std::optional<TVXHitDatabase::Hit> hit;
    auto operation = ns::BlockOperation::make([this, &hit] { hit = database_->oldest(); });
    databaseQueue_->addOperation(operation);
    operation->waitUntilFinished();
    return hit;
}

void TVXAnalyticsWorker::scheduleRemove(std::int64_t id) {
    databaseQueue_->addOperationWithBlock([this, id] { database_->remove(id); });
}

std::string TVXAnalyticsWorker::baseURL() {
    // Kept once it could be built, so later changes to the server or report suites do not reach
    // this worker. An empty origin is not kept and is tried again at the next hit.
    if (!baseURL_) {
        auto config = TVXMobileConfig::sharedInstance();
        std::string origin = TVXServerOrigin(config->trackingServer(), config->ssl());
        if (origin.empty()) return {};
        baseURL_ = origin + "/b/ss/" + TVXURLEncode(config->reportSuiteIDs()) + "/0/OIP-" + kTVXMobileVersion + "/";
    }
    return *baseURL_;
}

// Returns true when the loop may go on, whether the hit was sent, removed or kept for another try,
// and false when hits have to wait, which ends the pass with the hit still stored.
bool TVXAnalyticsWorker::sendHit(const TVXHitDatabase::Hit& hit, bool offline) {
    std::int64_t stamp = hit.timestamp;
    std::string tail = hit.url;
    if (offline) {
        // Keeps the stamps from running backwards. If the last delivered hit had 100 and this one
        // has 90, it goes out as 101, both in its query and in lastSentTimestamp_. An equal stamp
        // is left alone. The stored row is not changed, so a retry works the stamp out anew.
        if (stamp < lastSentTimestamp_) {
            std::int64_t adjusted = lastSentTimestamp_ + 1;
            tail = replacingTimestamp(tail, stamp, adjusted);
            TVXLogDebugFormat("Analytics - Adjusting out of order hit timestamp(%ld->%ld)", static_cast<long long>(stamp),
                              static_cast<long long>(adjusted));
            stamp = adjusted;
        }
    } else if (stamp < TVXGetTimeSince1970() - kStaleHitSeconds) {
        // Without offline tracking a hit that waited too long is removed unsent, and the loop goes
        // on to the next.
        scheduleRemove(hit.id);
        return true;
    }

    // Without a tracking server nothing can be sent; the hits wait for a configuration that names one.
    std::string base = baseURL();
    if (base.empty()) return false;
    // A hit stored before the user opted in gets its id now; when it cannot (the user opted out since the
    // loop looked), the hit waits.
    auto ready = TVXTailWithAwaitedAID(tail);
    if (!ready) return false;
    tail = std::move(*ready);
    auto url = net::URL::URLWithString(base + tail);
    if (!url) {
        // A URL that cannot be parsed would fail the same way each time, and as the oldest hit it
        // would hold up those behind it.
        TVXLogWarningFormat("Analytics - Invalid hit (removed)");
        scheduleRemove(hit.id);
        return true;
    }
    net::URLRequest request(*url);
    request.setValueForHTTPHeaderField(TVXGetDefaultUserAgent(), "User-Agent");
    request.setMaximumResponseBodySize(kTVXHitAnswerMaximumBytes);
    net::HTTPURLResponsePtr response;
    ns::ErrorPtr error;
    auto body = environment_.transport(request, &response, &error);

    // Only a body together with a response counts as an answer from the server; everything else is
    // handled as a failed connection below.
    if (body && response) {
        int status = response->statusCode();
        if (status >= 200 && status < 300) {
            scheduleRemove(hit.id);
            // Only a delivered hit moves this mark, and it does so with the adjusted stamp, so the
            // next one is compared with what the server really got.
            lastSentTimestamp_ = stamp;
            return true;
        }
        if (status >= 500 && status < 600) {
            // The server could not take it now; the hit itself may well be fine.
            TVXLogWarningFormat("Analytics - Unable to send hit(%@)", ns::format("HTTP status %d", status));
            if (offline) {
                // The hit is not removed, so after the pause the loop reads the same one again and
                // retries it.
                coolDown();
            } else {
                scheduleRemove(hit.id);
            }
            return true;
        }
        // Any other status, such as 404, is taken as a refusal of the hit itself: it is removed in
        // both modes so that the queue can move on.
        TVXLogWarningFormat("Analytics - Invalid hit (removed)");
        scheduleRemove(hit.id);
        return true;
    }

    TVXLogWarningFormat("Analytics - Unable to send hit(%@)", error ? error->localizedDescription() : "");
    // Both conditions are needed to keep the hit. With offline tracking off, even a time-out costs
    // it its place in the store.
    if (offline && isRecoverable(error)) {
        coolDown();
        return true;
    }
    if (offline) TVXLogWarningFormat("Analytics - Invalid hit (removed)");
    scheduleRemove(hit.id);
    return true;
}

void TVXAnalyticsWorker::coolDown() {
    TVXLogDebugFormat("Analytics - Recoverable network error, imposing internal cooldown(%d seconds)", kCoolDownSeconds);
    // Sleeps in steps of one second so that losing the network ends the pause early. The send loop
    // then stops as well, and the return of the network kicks it again.
    for (int i = 0; i < kCoolDownSeconds && networkAvailable_; ++i) TVXSleep(1);
}
