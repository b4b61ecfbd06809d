#pragma once
// The change poller of a started facade: it registers with the cloud service's notification endpoint for
// changes of collections and assets, then polls for events (short polling every period, or long polling
// where the service holds each request) or waits for push, and posts sync-from-cloud for each event so
// that the facade synchronizes again. Everything runs on the main run loop.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/value.h"
#include "platform/net/url_connection.h"
#include "sync/tse_engine_parts.h"

namespace tse {

// The tags of the poller's requests.
inline constexpr int kTSEPollerTagRegisterPolling = 0;
inline constexpr int kTSEPollerTagRegisterPush = 1;
inline constexpr int kTSEPollerTagUnregister = 2;
inline constexpr int kTSEPollerTagPoll = 3;

// The most bytes of a reply the poller reads (a registration, an event, an unregistration): a longer one
// fails its request, which then goes the way of a failed connection.
inline constexpr std::int64_t kTSEPollerReplyMaximumBytes = 1024 * 1024;

// The info key naming the push service's courier host, probed on port 5223.
inline constexpr const char* kTSEPushCourierHostKey = "DorvoPushCourierHost";

// Two upper-case hexadecimal digits a byte; "" for no bytes.
std::string TSEHexString(const ns::Data& data);

// A URL connection that says which request it is.
class NSURLTaggedConnection {
public:
    NSURLTaggedConnection(const net::URLRequest& request, const std::shared_ptr<net::URLConnectionDelegate>& delegate,
                          int tag);
    ~NSURLTaggedConnection();
    int tag() const { return tag_; }
    const net::URLConnectionPtr& connection() const { return connection_; }

private:
    std::shared_ptr<net::URLConnectionDelegate> delegate_;  // the connection holds it weakly
    net::URLConnectionPtr connection_;
    int tag_;
};

class TSESkyvaultEventPoller : public TSEEventPoller, public std::enable_shared_from_this<TSESkyvaultEventPoller> {
public:
    // Raises "Argument Error" without a token.
    static std::shared_ptr<TSESkyvaultEventPoller> make(const OptionalString& accessToken,
                                                        const OptionalString& serverEndpoint, int notificationType);
    TSESkyvaultEventPoller(std::string accessToken, std::string serverEndpoint);
    ~TSESkyvaultEventPoller() override;

    const std::string& accessToken() const { return accessToken_; }
    const std::string& serverEndpoint() const { return serverEndpoint_; }
    int pushNotificationType() const { return pushNotificationType_; }
    void setPushNotificationType(int type) override;
    int pollingFrequency() const { return pollingFrequency_; }
    void setPollingFrequency(int seconds);
    int pollingTimeout();
    void setPollingTimeout(int seconds);
    bool isRegistered() const { return isRegistered_; }
    bool isPolling() const { return isPolling_; }
    const std::optional<std::string>& registrationId() const { return registrationId_; }
    const std::optional<std::string>& lastNotification() const { return lastNotification_; }
    bool hasPollingTimer() const { return pollingTimer_ != nullptr; }

    void registerWithSkyvault();
    void unregister();
    void startPolling();
    void stopPolling();
    void startPollingTimer();
    void stopPollingTimer();
    void checkPushAvailability();

    // The delegate calls of a request; those of a request that was replaced are dropped.
    void connectionDidReceiveResponse(const net::URLConnectionPtr& connection, int tag, int status);
    void connectionDidReceiveData(const net::URLConnectionPtr& connection, const ns::Data& data);
    void connectionDidFinishLoading(const net::URLConnectionPtr& connection, int tag);
    void connectionDidFailWithError(const net::URLConnectionPtr& connection, int tag, const ns::ErrorPtr& error);

private:
    void observe();
    void tseRegisterDeviceToken(const ns::ObjectPtr& token);
    void tseSyncEngineStarted();
    void tseSyncEngineStopped();
    void networkStateChanged(const ns::ObjectPtr& state);
    void logDebug(const std::string& text);
    void send(const std::string& method, const std::string& query, const std::optional<std::string>& body, int tag);
    void registrationFailed(const ns::ErrorPtr& error);
    void pushProbeEnded(int probe, bool opened);
    bool isCurrent(const net::URLConnectionPtr& connection) const;
    bool isLongOrShortPolling() const;

    std::string accessToken_;
    std::string serverEndpoint_;
    int pushNotificationType_ = 0;
    int pollingFrequency_ = 60;
    std::optional<int> pollingTimeout_;
    bool isRegistered_ = false;
    bool isPolling_ = false;
    std::optional<std::string> registrationId_;
    std::optional<std::string> lastNotification_;
    std::shared_ptr<ns::Timer> pollingTimer_;
    std::shared_ptr<ns::Timer> apnAvailabilityTimer_;
    std::optional<ns::Data> deviceToken_;
    bool apnAvailable_ = false;
    bool doAPNIfAvailable_ = false;
    int probe_ = 0;  // the probe under way; a result of an older one is dropped
    bool probing_ = false;
    int registrationAttempts_ = 0;
    std::unique_ptr<NSURLTaggedConnection> connection_;
    ns::Data receivedData_;
    std::vector<ns::ObserverToken> observers_;
};

}  // namespace tse
