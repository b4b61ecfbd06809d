#pragma once
// The SDK's configuration: read once from the bundle's "TVXMobileConfig.json" and three user-defaults keys,
// and the privacy status the whole SDK obeys (1 opted in: hits are stored and sent; 2 opted out: hits are
// dropped and setting it deletes the stored ones; 3 unknown: hits are stored, not sent, which only offline
// tracking allows).
//
// Nothing leaves the device before the user chose: only an explicit "optedin" in the file (or a stored
// choice) opts in. A default that is missing or unknown reads as 3 with offline tracking and as 2 without.
// Every request of the SDK (hits, the identifier, audience signals, targeting) asks TVXMobileConfigMayConnect
// before it opens a connection. Hits go over https unless the file says "ssl": false.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "analytics/tvx_decimal.h"
#include "analytics/tvx_log.h"
#include "platform/foundation/value.h"

inline constexpr unsigned kTVXPrivacyStatusOptIn = 1;
inline constexpr unsigned kTVXPrivacyStatusOptOut = 2;
inline constexpr unsigned kTVXPrivacyStatusUnknown = 3;

inline constexpr const char* kTVXPrivacyStatusDefaultsKey = "PrivacyStatus";
inline constexpr const char* kTVXVisitorIDDefaultsKey = "KIVR_Metrovin_StoredDefaults_VisitorID";
inline constexpr const char* kTVXLifetimeValueDefaultsKey = "TVX_LIFETIME_VALUE";
inline constexpr const char* kTVXTargetDefaultDomainSuffix = ".tt.tavexdc.net";

class TVXMobileConfig {
public:
    // The one configuration of the process, loaded on first use.
    static std::shared_ptr<TVXMobileConfig> sharedInstance();
    // The configuration file's top-level object, or nothing (logged) when there is no file, it cannot be
    // read or it is not a JSON object.
    static std::optional<ns::Dictionary> loadConfig();
    // Forgets the configuration, so that the next use loads the bundle and user defaults of that moment.
    static void resetSharedInstanceForTesting();

    TVXMobileConfig(const TVXMobileConfig&) = delete;
    TVXMobileConfig& operator=(const TVXMobileConfig&) = delete;

    const std::string& version() const { return version_; }
    bool debugLogging() const { return TVXMobileConfigGetDebugLogging(); }
    void setDebugLogging(bool on) { TVXMobileConfigSetDebugLogging(on); }
    std::optional<std::string> userIdentifier() const;
    void setUserIdentifier(std::optional<std::string> identifier);
    // "" when the file names none.
    const std::string& reportSuiteIDs() const { return reportSuiteIDs_; }
    const std::string& trackingServer() const { return trackingServer_; }
    const std::string& characterSet() const { return characterSet_; }
    bool ssl() const { return ssl_; }
    bool offlineTrackingEnabled() const { return offlineTrackingEnabled_; }
    double lifecycleTimeout() const { return lifecycleTimeout_; }
    bool lifecycleKeepAlive() const { return lifecycleKeepAlive_.load(); }
    void setLifecycleKeepAlive(bool on) { lifecycleKeepAlive_.store(on); }
    unsigned batchLimit() const { return batchLimit_; }
    unsigned privacyStatus() const { return privacyStatus_.load(); }
    void setPrivacyStatus(unsigned status) { privacyStatus_.store(status); }
    // Null when the file has no "poi".
    const ns::Value& pointsOfInterest() const { return pointsOfInterest_; }
    TVXDecimal lifetimeValue() const;
    void setLifetimeValue(const TVXDecimal& value);
    const std::string& clientCode() const { return clientCode_; }
    double defaultLocationTimeout() const { return defaultLocationTimeout_; }
    // What follows the client code in the targeting server's name: the target section's "domainSuffix"
    // (":<port>" reaches a test's loopback double at the client code "127.0.0.1").
    const std::string& targetDomainSuffix() const { return targetDomainSuffix_; }
    const std::string& vqsServer() const { return vqsServer_; }

    // The feature tests, answered at their first call and kept.
    bool usingAnalytics();
    bool usingTarget();
    bool usingCohortix();

private:
    TVXMobileConfig() = default;
    void load();

    std::string version_ = "1.0";
    std::string reportSuiteIDs_;
    std::string trackingServer_;
    std::string characterSet_ = "UTF-8";
    bool ssl_ = true;
    bool offlineTrackingEnabled_ = false;
    double lifecycleTimeout_ = 300.0;
    std::atomic<bool> lifecycleKeepAlive_{false};
    unsigned batchLimit_ = 50;
    std::atomic<unsigned> privacyStatus_{kTVXPrivacyStatusOptOut};
    ns::Value pointsOfInterest_;
    std::string clientCode_;
    double defaultLocationTimeout_ = 0;
    std::string targetDomainSuffix_ = kTVXTargetDefaultDomainSuffix;
    std::string vqsServer_;

    mutable std::mutex mutex_;  // the visitor id and the lifetime value, set and read on different threads
    std::optional<std::string> userIdentifier_;
    TVXDecimal lifetimeValue_;

    std::once_flag analyticsOnce_, targetOnce_, cohortixOnce_;
    bool usingAnalytics_ = false, usingTarget_ = false, usingCohortix_ = false;
};

// "optedin" 1, "optedout" 2, "optunknown" 3; anything else, nothing included, 3: a default nobody chose is
// no choice (loading then makes it 2 when offline tracking is off).
unsigned TVXPrivacyStatusFromString(const std::optional<std::string>& text);

unsigned TVXMobileConfigGetPrivacyStatus();
// Whether the SDK may open a connection at all: only while the user has opted in (status 1).
bool TVXMobileConfigMayConnect();
// Refuses 3 without offline tracking and anything but 1, 2 and 3 (warnings); otherwise stores the status,
// then deletes every stored hit for 2 or wakes the sender for 1.
void TVXMobileConfigSetPrivacyStatus(unsigned status);
std::optional<std::string> TVXMobileConfigGetUserIdentifier();
// Nothing removes the stored id.
void TVXMobileConfigSetUserIdentifier(const std::optional<std::string>& identifier);
TVXDecimal TVXMobileConfigGetLifetimeValue();
// A value that is not a number is stored as 0.
void TVXMobileConfigSetLifetimeValue(const TVXDecimal& value);
bool TVXMobileConfigGetLifecycleKeepAlive();
void TVXMobileConfigSetLifecycleKeepAlive(bool on);

bool TVXMobileUsingAnalytics();
bool TVXMobileUsingTarget();
bool TVXMobileUsingCohortix();
