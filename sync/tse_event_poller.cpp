/*
 * Subscribes to the server's notification endpoint, polls it, and posts the sync-from-cloud
 * notification when a poll answer names a new event. One request is kept at a time: send replaces
 * it, and a tagged delegate brings its answers back, where the status sets isRegistered_ and the
 * finished body decides the next request. In push mode a probe of the push courier chooses between
 * APN and long polling. Notification handlers and probe results are brought to the main thread,
 * where the state is changed. Objects have to come from make, because the callbacks rely on
 * weak_from_this.
 */
#include "sync/tse_event_poller.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/foundation/bundle.h"
#include "platform/foundation/exception.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/value_object.h"
#include "platform/net/url.h"
#include "platform/synckit/url_escape.h"
#include "sync/tavex_settings.h"
#include "sync/tse_constants.h"
#include "sync/tse_sync_engine.h"

namespace tse {
namespace {

constexpr int kMinimumPollingFrequency = 60;
constexpr int kDefaultPollingTimeout = 50;
constexpr int kRegistrationRetries = 2;
constexpr double kPushProbeLimit = 30.0;
// Kept as text because getaddrinfo takes the port as a service string.
constexpr const char* kPushCourierPort = "5223";
// Sent to the service as the resource to watch. It matches "/api/assets", "/api/assets/ab-1" and
// "/api/assets/ab-1/metadata/name", but not "/api/assets/ab-1/metadata/size". The doubled
// backslashes are C++ escapes for \w and \-.
constexpr const char* kResourcePattern =
    "^/api/(collections|assets)((/[\\w\\-]+)|(/[\\w\\-]+/metadata/(name|modified|trashed)))?$";

// Passes connection events on together with the tag of the request they belong to. The weak
// pointer keeps a request in flight from prolonging the poller's life; events that arrive after
// its end are dropped.
class TaggedDelegate : public net::URLConnectionDelegate {
public:
    TaggedDelegate(std::weak_ptr<TSESkyvaultEventPoller> poller, int tag) : poller_(std::move(poller)), tag_(tag) {}
    // A missing HTTP response is passed on as status 0, which the poller treats like any other
    // unexpected status.
    void connectionDidReceiveResponse(const net::URLConnectionPtr& connection,
                                      const net::HTTPURLResponsePtr& response) override {
        if (auto poller = poller_.lock()) {
            poller->connectionDidReceiveResponse(connection, tag_, response ? response->statusCode() : 0);
        }
    }
    void connectionDidReceiveData(const net::URLConnectionPtr& connection, const ns::Data& data) override {
        if (auto poller = poller_.lock()) poller->connectionDidReceiveData(connection, data);
    }
    void connectionDidFinishLoading(const net::URLConnectionPtr& connection) override {
        if (auto poller = poller_.lock()) poller->connectionDidFinishLoading(connection, tag_);
    }
    void connectionDidFailWithError(const net::URLConnectionPtr& connection, const ns::ErrorPtr& error) override {
        if (auto poller = poller_.lock()) poller->connectionDidFailWithError(connection, tag_, error);
    }

private:
    std::weak_ptr<TSESkyvaultEventPoller> poller_;
    int tag_;
};

// Whether a TCP connection to the host's port can be made.
bool canConnect(const std::string& host, const char* port) {
    // The zeroed family field means unspecified, so both IPv4 and IPv6 addresses are returned.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port, &hints, &found) != 0 || !found) return false;
    bool opened = false;
    // Tries the addresses in order and stops at the first that accepts. One unreachable address,
    // or a family for which no socket can be made, does not decide the result.
    for (addrinfo* at = found; at && !opened; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0) continue;
        // This connect blocks and may outlast the probe's time limit, so canConnect must stay off
        // the main thread. The socket is closed whatever the result, since only reachability
        // matters.
        opened = ::connect(fd, at->ai_addr, at->ai_addrlen) == 0;
        ::close(fd);
    }
    freeaddrinfo(found);
    return opened;
}

std::string bodyText(const ns::Data& data) { return std::string(data.begin(), data.end()); }

}  // namespace

// Writes two upper-case digits per byte, high half first: the bytes 0x0A 0x3C become "0A3C". Empty
// data gives an empty string.
std::string TSEHexString(const ns::Data& data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(data.size() * 2);
    for (std::uint8_t byte : data) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

// The connection may come back null, so send checks it before relying on the request.
NSURLTaggedConnection::NSURLTaggedConnection(const net::URLRequest& request,
                                             const std::shared_ptr<net::URLConnectionDelegate>& delegate, int tag)
    : delegate_(delegate), connection_(net::URLConnection::connectionWithRequest(request, delegate)), tag_(tag) {}

NSURLTaggedConnection::~NSURLTaggedConnection() = default;

// --- creation ---

std::shared_ptr<TSESkyvaultEventPoller> TSESkyvaultEventPoller::make(const OptionalString& accessToken,
                                                                     const OptionalString& serverEndpoint,
                                                                     int notificationType) {
    // The token is dereferenced just below, so this has to leave the function when there is none.
    if (!accessToken) ns::raise(kArgumentError, "An access token is required.");
    auto poller = std::make_shared<TSESkyvaultEventPoller>(
        *accessToken, serverEndpoint.value_or(kTavexSyncEngineDefaultServerEndpoint));
    // Observing and choosing the mode wait until the shared pointer exists: inside the constructor
    // weak_from_this would still be empty, and the callbacks could never reach the poller. For the
    // polling types the next call already sends the registration.
    poller->observe();
    poller->setPushNotificationType(notificationType);
    return poller;
}

TSESkyvaultEventPoller::TSESkyvaultEventPoller(std::string accessToken, std::string serverEndpoint)
    : accessToken_(std::move(accessToken)), serverEndpoint_(std::move(serverEndpoint)) {}

// Weak pointers to the poller have expired by now, so late timer, delegate and probe callbacks do
// nothing. The probe thread is detached and is not waited for.
TSESkyvaultEventPoller::~TSESkyvaultEventPoller() {
    observers_.clear();
    if (pollingTimer_) pollingTimer_->invalidate();
    if (apnAvailabilityTimer_) apnAvailabilityTimer_->invalidate();
    if (connection_ && connection_->connection()) connection_->connection()->cancel();
}

void TSESkyvaultEventPoller::observe() {
    const auto& center = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<TSESkyvaultEventPoller> weak = weak_from_this();
    // The facade may post from its job thread; the poller lives on the main run loop.
    auto on = [&](const char* name, std::function<void(TSESkyvaultEventPoller&, const ns::ObjectPtr&)> handler) {
        // The handler captures a weak pointer, so an observer does not keep the poller alive. The
        // note's object is held by the inner closure and so stays valid until the main run loop
        // gets to it.
        observers_.push_back(center->addObserver(name, nullptr, [weak, handler](const ns::Notification& note) {
            auto object = note.object();
            auto call = [weak, handler, object] {
                if (auto self = weak.lock()) handler(*self, object);
            };
            // A post from the main thread is handled before the callback returns, while one from
            // another thread is queued and sees the poller's state as it is later.
            if (ns::RunLoop::isMainThread()) {
                call();
            } else {
                ns::RunLoop::main().performOnMainThread(call);
            }
        }));
    };
    on(kTavexSyncEngineRegisterAPNNotification,
       [](TSESkyvaultEventPoller& self, const ns::ObjectPtr& token) { self.tseRegisterDeviceToken(token); });
    on(kTavexSyncEngineStartedNotification, [](TSESkyvaultEventPoller& self, const ns::ObjectPtr&) { self.tseSyncEngineStarted(); });
    on(kTavexSyncEngineStoppedNotification, [](TSESkyvaultEventPoller& self, const ns::ObjectPtr&) { self.tseSyncEngineStopped(); });
    on(kTavexSyncEngineNetworkStateChangedNotification,
       [](TSESkyvaultEventPoller& self, const ns::ObjectPtr& state) { self.networkStateChanged(state); });
}

// Reports through a notification and writes no log itself, so the text is seen only where someone
// observes it.
void TSESkyvaultEventPoller::logDebug(const std::string& text) {
    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineDebugMessageNotification,
                                                  ns::ValueObject::make(ns::Value(text)));
}

bool TSESkyvaultEventPoller::isLongOrShortPolling() const {
    return pushNotificationType_ == kTSEPushNotificationTypeShortPolling ||
           pushNotificationType_ == kTSEPushNotificationTypeLongPolling;
}

// --- settings ---

void TSESkyvaultEventPoller::setPushNotificationType(int type) {
    // Stored before anything is sent, because registerWithSkyvault reads it to choose the request
    // body.
    pushNotificationType_ = type;
    // Cleared for every type and set again for APN below. pushProbeEnded has to restore it after
    // falling back to long polling.
    doAPNIfAvailable_ = false;
    // Must run while isRegistered_ still holds its old value: stopPolling does nothing once that
    // flag is false, and the timer would keep running.
    stopPolling();
    switch (type) {
        case kTSEPushNotificationTypeDisabled:
            // Changes the local flag only; no unregister request is sent from here.
            isRegistered_ = false;
            break;
        case kTSEPushNotificationTypeShortPolling:
            logDebug("Set polling type to short polling of Tavex Skyvault.");
            registerWithSkyvault();
            break;
        case kTSEPushNotificationTypeLongPolling:
            logDebug("Set polling type to long polling of Tavex Skyvault.");
            registerWithSkyvault();
            break;
        // Nothing is registered yet: that waits for a device token, which tseRegisterDeviceToken
        // receives.
        case kTSEPushNotificationTypeAPN:
            doAPNIfAvailable_ = true;
            logDebug("Set polling type to APN from Tavex Skyvault.");
            break;
        default:
            break;
    }
}

// Takes seconds and keeps the former value when given less than the minimum: 59 is ignored, 60 is
// taken. A timer already running keeps its interval; the new one applies when startPollingTimer
// next creates a timer.
void TSESkyvaultEventPoller::setPollingFrequency(int seconds) {
    if (seconds >= kMinimumPollingFrequency) pollingFrequency_ = seconds;
}

// Fills in the default on first use. The optional separates "never set" from a deliberate 0, which
// setPollingTimeout accepts.
int TSESkyvaultEventPoller::pollingTimeout() {
    if (!pollingTimeout_) pollingTimeout_ = kDefaultPollingTimeout;
    return *pollingTimeout_;
}

// Negative values are ignored. The timeout goes out in the long-polling registration, so a change
// takes effect with the next one.
void TSESkyvaultEventPoller::setPollingTimeout(int seconds) {
    if (seconds >= 0) pollingTimeout_ = seconds;
}

// --- requests ---

void TSESkyvaultEventPoller::send(const std::string& method, const std::string& query,
                                  const std::optional<std::string>& body, int tag) {
    auto url = net::URL::URLWithString(CsBaseUrlForHost(serverEndpoint_) + "/api/notification" + query);
    if (!url) {
        logDebug("ERROR: Failed to make the connection.");
        return;
    }
    net::URLRequest request(*url);
    request.setHTTPMethod(method);
    // The token goes as it is: escaping it would change a token holding "+", "/" or "=".
    request.setValueForHTTPHeaderField("Bearer " + accessToken_, "Authorization");
    // Limits the reply because its whole body is collected in memory before it is parsed.
    request.setMaximumResponseBodySize(kTSEPollerReplyMaximumBytes);
    if (body) {
        request.setValueForHTTPHeaderField(std::string("application/json"), "Content-Type");
        request.setHTTPBody(ns::Data(body->begin(), body->end()));
    }
    // A new request replaces the one kept; the old one's answers are dropped.
    if (connection_ && connection_->connection()) connection_->connection()->cancel();
    // Bytes left from the replaced request would otherwise be parsed as the start of the new
    // answer.
    receivedData_.clear();
    // From here isCurrent rejects the old connection, so events of it that still arrive cannot
    // change the state.
    connection_ = std::make_unique<NSURLTaggedConnection>(
        request, std::make_shared<TaggedDelegate>(weak_from_this(), tag), tag);
    if (!connection_->connection()) {
        connection_.reset();
        logDebug("ERROR: Failed to make the connection.");
    }
}

// Builds the subscription for the current mode and posts it. The answer comes later: its status
// sets isRegistered_ and its body may bring the registration id. Called again, it replaces
// whatever request is in flight.
void TSESkyvaultEventPoller::registerWithSkyvault() {
    ns::Dictionary notification;
    int tag = kTSEPollerTagRegisterPolling;
    switch (pushNotificationType_) {
        case kTSEPushNotificationTypeLongPolling:
            notification = {{"type", "longpolling"}, {"timeout", pollingTimeout()}, {"verbose", false}};
            break;
        case kTSEPushNotificationTypeShortPolling:
            // Short polling uses the same service type with a timeout of 0. The waiting between
            // polls is then done by the polling timer on this side.
            notification = {{"type", "longpolling"}, {"timeout", 0}, {"verbose", false}};
            break;
        case kTSEPushNotificationTypeAPN: {
            // Without a token there is nothing to subscribe, so no request is sent; the arrival of
            // a token calls this method again.
            if (!deviceToken_) {
                logDebug("ERROR: Failed to register with Tavex Skyvault: APN device token is unset");
                return;
            }
            // The bundle may lack a display name; the field is then sent as an empty string, not
            // left out.
            const ns::Value appName = ns::Bundle::main()->objectForInfoDictionaryKey("CFBundleDisplayName");
            notification = {{"registration_id", TSEHexString(*deviceToken_)},
                            {"app_name", appName.isString() ? appName : ns::Value("")},
                            {"type", "apn"}};
            // The separate tag makes the finished answer lead to the push probe instead of to
            // startPolling.
            tag = kTSEPollerTagRegisterPush;
            break;
        }
        default:
            return;
    }
    const ns::Value body = ns::Dictionary{
        {"notification", notification},
        {"resources", ns::Array{ns::Dictionary{{"uri", kResourcePattern},
                                               {"events", ns::Array{"create", "update", "delete"}}}}},
    };
    const std::string text = ns::dataFromJson(body).value_or("{}");
    logDebug(CsBaseUrlForHost(serverEndpoint_) + "/api/notification");
    logDebug(text);
    send("POST", "", text, tag);
}

// Asks the service to drop the subscription, without an id in the query if none was received.
// isRegistered_ changes when the status arrives, not here.
void TSESkyvaultEventPoller::unregister() {
    if (isLongOrShortPolling()) logDebug("Unregister polling from Tavex Skyvault.");
    // The service knows the subscription by its id.
    const std::string query =
        registrationId_ ? "?registration_id=" + synckit::GsEscapeUrlComponent(*registrationId_) : std::string();
    send("DELETE", query, std::nullopt, kTSEPollerTagUnregister);
}

// Starts one poll, or first registers if needed. In that case the finished registration calls this
// method again, so callers need not wait for it themselves.
void TSESkyvaultEventPoller::startPolling() {
    if (!isLongOrShortPolling()) return;
    if (!isRegistered_) {
        registerWithSkyvault();
        return;
    }
    if (isPolling_) {
        logDebug("WARN: The event poller is currently polling.");
        return;
    }
    // Set before sending, so that neither the timer nor another caller issues a second poll and
    // thereby cancels this one.
    isPolling_ = true;
    logDebug("Polling the Tavex Skyvault.");
    // Both values come from the service's answers: escaped, they stay one query value each.
    std::string query = "?registration_id=" + synckit::GsEscapeUrlComponent(registrationId_.value_or(""));
    // Tells the service the last event seen; the first poll has none to name and omits the
    // parameter.
    if (lastNotification_) query += "&last_notification=" + synckit::GsEscapeUrlComponent(*lastNotification_);
    send("GET", query, std::nullopt, kTSEPollerTagPoll);
    // The timer outlives single polls, so long polling, which comes through here after each
    // answer, does not restart it.
    if (!pollingTimer_) startPollingTimer();
}

void TSESkyvaultEventPoller::stopPolling() {
    if (!isRegistered_ || !isPolling_) return;
    isPolling_ = false;
    stopPollingTimer();
    logDebug("Stopped polling the Tavex Skyvault.");
}

void TSESkyvaultEventPoller::startPollingTimer() {
    if (!isLongOrShortPolling() || pollingTimer_) return;
    std::weak_ptr<TSESkyvaultEventPoller> weak = weak_from_this();
    // Each tick polls only if no poll is outstanding. At 60 seconds, a short poll answered after 2
    // is followed by the next at the tick for 60. For long polling the tick is the recovery path:
    // after a failed poll it polls again, or registers anew if the service refused.
    pollingTimer_ = ns::Timer::scheduledTimer(double(pollingFrequency_), true, [weak](ns::Timer&) {
        if (auto self = weak.lock(); self && !self->isPolling_) self->startPolling();
    });
}

// The pointer is emptied as well, since startPolling and startPollingTimer take a non-null one for
// a running timer.
void TSESkyvaultEventPoller::stopPollingTimer() {
    if (pollingTimer_) pollingTimer_->invalidate();
    pollingTimer_.reset();
}

// --- answers ---

bool TSESkyvaultEventPoller::isCurrent(const net::URLConnectionPtr& connection) const {
    // With no request kept, no connection counts as current, so late events are ignored then too.
    return connection_ && connection_->connection() == connection;
}

// Records the outcome from the status alone, before the body is complete.
// connectionDidFinishLoading then relies on isRegistered_ as it is left here.
void TSESkyvaultEventPoller::connectionDidReceiveResponse(const net::URLConnectionPtr& connection, int tag, int status) {
    if (!isCurrent(connection)) return;
    receivedData_.clear();
    switch (tag) {
        case kTSEPollerTagRegisterPolling:
        case kTSEPollerTagRegisterPush:
            // Only 201 counts as registered; even a 200 is logged as an unknown error. A refusal
            // by status is not retried here, as registrationFailed is called for connection errors
            // alone.
            if (status == 201) {
                logDebug("Tavex Skyvault registration successful");
                isRegistered_ = true;
                return;
            }
            if (status == 400) {
                logDebug("ERROR: Tavex Skyvault registration failed: bad request");
            } else if (status == 401) {
                logDebug("ERROR: Tavex Skyvault registration failed: not authenticated");
            } else {
                logDebug(ns::format("ERROR: Tavex Skyvault registration failed: unknown error (%d)", status));
            }
            isRegistered_ = false;
            return;
        case kTSEPollerTagUnregister:
            if (status == 200) {
                logDebug("Tavex Skyvault unregistration successful");
                isRegistered_ = false;
            } else if (status == 404 && isRegistered_) {
                logDebug("ERROR: Tavex Skyvault unregistration failed: token not found");
                isRegistered_ = false;
            } else if (status == 401) {
                logDebug("ERROR: Tavex Skyvault registration failed: not authenticated");
                isRegistered_ = false;
            }
            return;
        case kTSEPollerTagPoll:
            // Clearing both flags lets the next timer tick through to startPolling, which then
            // registers again instead of polling with a refused id.
            if (status != 200 && isRegistered_) {
                logDebug(ns::format("ERROR: Tavex Skyvault polling failed: %d", status));
                isRegistered_ = false;
                isPolling_ = false;
            }
            return;
        default:
            return;
    }
}

void TSESkyvaultEventPoller::connectionDidReceiveData(const net::URLConnectionPtr& connection, const ns::Data& data) {
    // A body may arrive in several pieces, so each is appended and nothing is parsed until loading
    // finishes.
    if (isCurrent(connection)) receivedData_.insert(receivedData_.end(), data.begin(), data.end());
}

void TSESkyvaultEventPoller::connectionDidFinishLoading(const net::URLConnectionPtr& connection, int tag) {
    if (!isCurrent(connection)) return;
    const std::string text = bodyText(receivedData_);
    const auto json = ns::jsonFromData(text);
    // Points into json, which must therefore stay alive as long as object is used. A body that is
    // not a JSON object leaves this null and changes no id.
    const ns::Dictionary* object = json && json->isDictionary() ? &json->dictionaryValue() : nullptr;
    if (tag == kTSEPollerTagRegisterPolling) {
        logDebug("Register polling response: " + text);
        if (object) {
            auto id = object->find("registration_id");
            // An answer without a string id leaves the former id in place.
            if (id != object->end() && id->second.isString()) registrationId_ = id->second.stringValue();
        }
    } else if (tag == kTSEPollerTagRegisterPush) {
        logDebug("APN registration response: " + text);
    } else if (tag == kTSEPollerTagPoll) {
        logDebug("Polling response: " + text);
        if (object) {
            auto uid = object->find("uid");
            // A uid marks a real event. An answer without one, such as a poll that ended with no
            // news, triggers no sync and keeps the last id.
            if (uid != object->end() && uid->second.isString()) {
                lastNotification_ = uid->second.stringValue();
                logDebug("Last notification: " + *lastNotification_);
                ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineSyncFromCloudNotification);
            }
        }
    }
    // Released before the switch, because startPolling there stores a new connection; a reset
    // afterwards would throw that request away.
    connection_.reset();
    receivedData_.clear();
    switch (tag) {
        case kTSEPollerTagRegisterPolling:
            if (isRegistered_) {
                logDebug("Successfully registered polling with the Skyvault");
                startPolling();
            }
            break;
        case kTSEPollerTagRegisterPush:
            if (isRegistered_) {
                logDebug("Successfully registered APN with the Skyvault");
                checkPushAvailability();
            }
            break;
        case kTSEPollerTagUnregister:
            if (!isRegistered_) {
                logDebug("Successfully unregistered with the Skyvault");
                stopPolling();
            }
            break;
        case kTSEPollerTagPoll:
            // Long polling asks again at once, while short polling leaves the next request to the
            // timer. If the status was refused, both flags are already clear and nothing follows
            // here.
            if (isRegistered_) {
                isPolling_ = false;
                if (pushNotificationType_ == kTSEPushNotificationTypeLongPolling) startPolling();
            }
            break;
        default:
            break;
    }
}

void TSESkyvaultEventPoller::connectionDidFailWithError(const net::URLConnectionPtr& connection, int tag,
                                                        const ns::ErrorPtr& error) {
    if (!isCurrent(connection)) return;
    // Dropped before the switch, since a retry or a mode change there stores a new request in
    // connection_.
    connection_.reset();
    receivedData_.clear();
    const std::string description = error ? error->localizedDescription() : std::string();
    switch (tag) {
        case kTSEPollerTagRegisterPolling:
        case kTSEPollerTagRegisterPush:
            isRegistered_ = false;
            logDebug("ERROR: Unable to register with the Tavex Skyvault: " + description);
            registrationFailed(error);
            break;
        case kTSEPollerTagUnregister:
            logDebug("ERROR: Unable to unregister from the Tavex Skyvault: " + description);
            ns::NotificationCenter::defaultCenter()->post("TavexSVUnegistrationFailed");
            stopPollingTimer();
            break;
        case kTSEPollerTagPoll:
            // Runs while isPolling_ is still set, so that a probe failing at once, and changing
            // the mode, finds stopPolling willing to stop the timer. Clearing the flag afterwards
            // lets a timer that is still running poll again.
            checkPushAvailability();
            isPolling_ = false;
            logDebug("ERROR: Unable to poll the Tavex Skyvault: " + description);
            break;
        default:
            break;
    }
}

void TSESkyvaultEventPoller::registrationFailed(const ns::ErrorPtr&) {
    // The count is never reset: three attempts in all, then each failure is only reported.
    const bool retry = registrationAttempts_ < kRegistrationRetries;
    // Counted after the comparison: successive failures see 0, 1 and 2, and with a limit of 2 the
    // first two retry at once, without a delay, while the third is reported.
    ++registrationAttempts_;
    if (retry) {
        registerWithSkyvault();
        return;
    }
    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineEventRegistrationFailedNotification);
    if (isLongOrShortPolling()) stopPollingTimer();
}

// --- notifications ---

void TSESkyvaultEventPoller::tseRegisterDeviceToken(const ns::ObjectPtr& token) {
    // Polling stops even if the token turns out to be unusable below.
    stopPolling();
    auto data = std::dynamic_pointer_cast<ns::ValueObject>(token);
    if (!data || !data->value().isData()) return;
    deviceToken_ = data->value().dataValue();
    // Registers for whatever mode is set: the token is sent in APN mode, a polling mode renews its
    // own subscription, and the disabled mode sends nothing.
    registerWithSkyvault();
}

void TSESkyvaultEventPoller::tseSyncEngineStarted() {
    // Resumes polling only for an existing registration. Without this test startPolling would
    // itself register.
    if (isRegistered_ && isLongOrShortPolling() && !isPolling_) startPolling();
}

void TSESkyvaultEventPoller::tseSyncEngineStopped() {
    if (isLongOrShortPolling() && isPolling_) stopPolling();
}

void TSESkyvaultEventPoller::networkStateChanged(const ns::ObjectPtr& state) {
    auto value = std::dynamic_pointer_cast<ns::ValueObject>(state);
    // A notification without a value object counts as unknown and so stops polling below.
    const int network = value ? int(value->value().integerValue()) : kTSENetworkStateUnknown;
    if (network == kTSENetworkStateOffline || network == kTSENetworkStateUnknown) {
        stopPolling();
        return;
    }
    checkPushAvailability();
    // While push is wanted, the probe decides instead: if it fails, the switch to long polling
    // registers and then polls.
    if (!doAPNIfAvailable_) startPolling();
}

// --- the push service probe ---

void TSESkyvaultEventPoller::checkPushAvailability() {
    auto engine = TSESyncEngine::get();
    // Refreshed first, so the test below does not use an outdated state. Unknown passes that test
    // and is probed.
    engine->loadNetworkState();
    if (engine->networkState() == kTSENetworkStateOffline || !doAPNIfAvailable_) return;
    logDebug("Checking if APN is available...");
    // Numbers the probe so that late results can be told apart: if probe 1 timed out and probe 2
    // is running, the thread of probe 1 still reports 1 and is ignored.
    const int probe = ++probe_;
    probing_ = true;
    std::weak_ptr<TSESkyvaultEventPoller> weak = weak_from_this();
    const ns::Value host = ns::Bundle::main()->objectForInfoDictionaryKey(kTSEPushCourierHostKey);
    if (!host.isString() || host.stringValue().empty()) {
        // No courier to reach on this platform: the probe fails at once.
        pushProbeEnded(probe, false);
        return;
    }
    // The timer and the thread below race to report; whichever comes first settles the probe.
    apnAvailabilityTimer_ = ns::Timer::scheduledTimer(kPushProbeLimit, false, [weak, probe](ns::Timer&) {
        if (auto self = weak.lock()) self->pushProbeEnded(probe, false);
    });
    // The thread has its own copy of the host and does not lock the weak pointer. That happens
    // back on the main thread, so the poller is neither used nor destroyed here.
    std::thread([weak, probe, courier = host.stringValue()] {
        const bool opened = canConnect(courier, kPushCourierPort);
        ns::RunLoop::main().performOnMainThread([weak, probe, opened] {
            if (auto self = weak.lock()) self->pushProbeEnded(probe, opened);
        });
    }).detach();
}

void TSESkyvaultEventPoller::pushProbeEnded(int probe, bool opened) {
    // The number rejects results of earlier probes, and probing_ rejects the second report of the
    // current one.
    if (probe != probe_ || !probing_) return;
    probing_ = false;
    if (apnAvailabilityTimer_) apnAvailabilityTimer_->invalidate();
    apnAvailabilityTimer_.reset();
    if (!opened) {
        // The mode may have changed during the probe; if push is no longer wanted, the failure
        // must not force long polling on it.
        if (!doAPNIfAvailable_) return;
        logDebug("ERROR: Unable to provide push notifications");
        apnAvailable_ = false;
        setPushNotificationType(kTSEPushNotificationTypeLongPolling);
        // setPushNotificationType has just cleared this. Setting it again keeps push wanted, so a
        // later network change or failed poll probes once more and can return to APN.
        doAPNIfAvailable_ = true;
        return;
    }
    // Acts only on the change from unavailable to available; repeated successes leave the mode and
    // its registration alone.
    if (!apnAvailable_ && doAPNIfAvailable_) {
        logDebug("APN is now available.");
        stopPolling();
        setPushNotificationType(kTSEPushNotificationTypeAPN);
        apnAvailable_ = true;
    }
}

}  // namespace tse
