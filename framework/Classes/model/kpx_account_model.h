#pragma once
// The observable state of the user's account: whether the device is online and how, whether the user is
// signed out, signing in or signed in, whether the sign-in has expired, who the user is, the storage
// figures, and the one account service of the process. The signed-in account survives a restart in the
// keychain (the device token, user id and e-mail; never the access or refresh token). The model is the
// account service's delegate and hears of every sign-in, sign-out, failure and device token from it.
//
// Observable (also from "instance.accountData." on KPXModel): "networkState", "authenticationState",
// "authenticationExpired", "accountService", "userId", "clientID", "environment", "serverEndpoint",
// "storageRemaining", "storageUsed", "storageQuota", "profileName", "profileEmail", "profileLastName",
// "profileFirstName". Main thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/Classes/model/kpx_account_service.h"
#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"
#include "platform/foundation/value.h"

namespace net {
class Reachability;
}
class KPXAccountToken;

// Model options read here: booleans for testing the sign-in.
inline constexpr const char* kKPXModelDebugIgnoreAccountDeviceToken = "accountIgnoreDeviceToken";
inline constexpr const char* kKPXModelDebugUseAccountExpiredTokens = "accountUseExpiredTokens";
// The expired account that "accountUseExpiredTokens" starts with: the program holds none of its own.
inline constexpr const char* kKPXModelDebugExpiredUserId = "accountExpiredUserId";
inline constexpr const char* kKPXModelDebugExpiredEmail = "accountExpiredEmail";
inline constexpr const char* kKPXModelDebugExpiredDeviceToken = "accountExpiredDeviceToken";

// Keychain keys of the signed-in account.
inline constexpr const char* kKPXAccountPrivateLastDeviceTokenKey = "Private Last Device Token";  // private store
inline constexpr const char* kKPXAccountLastDeviceTokenKey = "Last Device Token";                // shared store
inline constexpr const char* kKPXAccountUserIdKey = "User ID";                                   // shared store
inline constexpr const char* kKPXAccountProfileEmailKey = "Profile Email";                       // shared store

class KPXAccountModel : public ns::Object, public KPXAccountServiceDelegate {
public:
    using Text = std::optional<std::string>;
    enum AuthenticationState : std::int32_t { kSignedOut = 0, kSigningIn = 1, kSignedIn = 2 };
    enum NetworkState : std::int32_t { kNoNetwork = 0, kWiFi = 1, kCellular = 2 };

    // Reads the identity-service values from the host strings; the account service comes with the first
    // refreshFromStorage.
    KPXAccountModel();
    ~KPXAccountModel() override;

    // A new model following the internet route's reachability; the debug options are read as booleans,
    // the expired test account's values as texts.
    static std::shared_ptr<KPXAccountModel> createWithOptions(const ns::Dictionary& options);

    // This application still records a device token of its own while the shared store holds none:
    // the user signed out in another application sharing the keychain. Changes nothing.
    bool checkForSharedSignOut() const;
    // Restores the account from the keychain (`resuming`: NO at start-up, YES on resume) and makes or
    // updates the account service. True when the service was made or its device token changed.
    bool refreshFromStorage(bool resuming);
    // Writes the device token (private and shared), the user id and the e-mail; none leaves an item as it was.
    void saveClientInfo();
    // A new token object of the account service; none without a service.
    std::shared_ptr<KPXAccountToken> getAccountToken() const;
    bool setUpAccountServiceWithDeviceToken(const Text& deviceToken);
    // Deletes the four keychain items and forgets who the user is and the storage figures.
    void resetClientInfoAndAccountService();

    // --- KPXAccountServiceDelegate -----------------------------------------------------------------------
    void accountDidAuthenticate(IKPXAccountService& service, const Text& userId, const Text& email, const Text& name,
                                const Text& firstName, const Text& lastName) override;
    void accountDidDeauthenticate(IKPXAccountService& service) override;
    void accountDidFailToAuthenticate(IKPXAccountService& service) override;
    void accountDidReceiveDeviceToken(IKPXAccountService& service) override;
    void deviceTokenDidExpire(IKPXAccountService& service) override;

    // --- Properties ------------------------------------------------------------------------------------------
    std::int32_t networkState() const { return networkState_; }
    void setNetworkState(std::int32_t state);
    std::int32_t authenticationState() const { return authenticationState_; }
    void setAuthenticationState(std::int32_t state);
    bool authenticationExpired() const { return authenticationExpired_; }
    void setAuthenticationExpired(bool expired);
    std::shared_ptr<IKPXAccountService> accountService() const;
    void setAccountService(std::shared_ptr<IKPXAccountService> service);
    const Text& userId() const { return userId_; }
    void setUserId(Text userId);
    const std::string& clientID() const { return clientID_; }
    void setClientID(std::string clientID);
    std::int32_t environment() const { return environment_; }
    void setEnvironment(std::int32_t environment);
    // Host name of the account service's address; none without a service.
    const Text& serverEndpoint() const { return serverEndpoint_; }
    void setServerEndpoint(Text endpoint);
    float storageRemaining() const { return storageRemaining_; }
    void setStorageRemaining(float value);
    float storageUsed() const { return storageUsed_; }
    void setStorageUsed(float value);
    float storageQuota() const { return storageQuota_; }
    void setStorageQuota(float value);
    const Text& profileName() const { return profileName_; }
    void setProfileName(Text name);
    const Text& profileEmail() const { return profileEmail_; }
    void setProfileEmail(Text email);
    const Text& profileLastName() const { return profileLastName_; }
    void setProfileLastName(Text name);
    const Text& profileFirstName() const { return profileFirstName_; }
    void setProfileFirstName(Text name);
    const std::string& clientSecret() const { return clientSecret_; }
    const std::string& clientState() const { return clientState_; }
    const std::string& applicationVersion() const { return applicationVersion_; }

    bool debugIgnoreDeviceToken() const { return debugIgnoreDeviceToken_; }
    void setDebugIgnoreDeviceToken(bool on) { debugIgnoreDeviceToken_ = on; }
    // Start with the expired test account that the options name.
    bool debugUseExpiredTokens() const { return debugUseExpiredTokens_; }
    void setDebugUseExpiredTokens(bool on) { debugUseExpiredTokens_ = on; }
    void setDebugExpiredAccount(Text userId, Text email, Text deviceToken);

    const std::shared_ptr<net::Reachability>& internetReach() const { return internetReach_; }
    // Starts following the internet route's reachability (done by createWithOptions).
    void startWatchingReachability();
    // Maps the monitor's status to networkState: 0, 1 and 2 as they are, any other status ignored.
    void updateWithReachability(const net::Reachability& reachability);

private:
    std::int32_t networkState_ = kNoNetwork;
    std::int32_t authenticationState_ = kSignedOut;
    bool authenticationExpired_ = false;
    mutable std::mutex serviceMutex_;
    std::shared_ptr<IKPXAccountService> accountService_;
    Text userId_;
    std::string clientID_;
    std::int32_t environment_ = 0;
    Text serverEndpoint_;
    float storageRemaining_ = 0, storageUsed_ = 0, storageQuota_ = 0;
    Text profileName_, profileEmail_, profileLastName_, profileFirstName_;
    std::string clientSecret_, clientState_, applicationVersion_;
    bool debugIgnoreDeviceToken_ = false;
    bool debugUseExpiredTokens_ = false;
    Text debugExpiredUserId_, debugExpiredEmail_, debugExpiredDeviceToken_;

    std::shared_ptr<net::Reachability> internetReach_;
    ns::ObserverToken reachabilityObserver_;
};
