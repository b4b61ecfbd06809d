#pragma once
// The account as far as the framework model needs it: who is signed in, read back from the keychain,
// whether another of the maker's applications signed the shared account out, and the network state.
// The account service that signs in, refreshes tokens and signs out joins here with the accounts
// layer; until then no service exists, so there is no account token and no server endpoint.
//
// Observable: "networkState", "authenticationState", "authenticationExpired", "userId",
// "profileEmail", "serverEndpoint". Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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

// Keychain keys of the signed-in account.
inline constexpr const char* kKPXAccountPrivateLastDeviceTokenKey = "Private Last Device Token";  // private store
inline constexpr const char* kKPXAccountLastDeviceTokenKey = "Last Device Token";                // shared store
inline constexpr const char* kKPXAccountUserIdKey = "User ID";                                   // shared store
inline constexpr const char* kKPXAccountProfileEmailKey = "Profile Email";                       // shared store

class KPXAccountModel : public ns::Object {
public:
    enum AuthenticationState : std::int32_t { kSignedOut = 0, kSigningIn = 1, kSignedIn = 2 };
    enum NetworkState : std::int32_t { kNoNetwork = 0, kWiFi = 1, kCellular = 2 };

    KPXAccountModel();
    ~KPXAccountModel() override;

    // A new model; the two debug options are read as booleans.
    static std::shared_ptr<KPXAccountModel> createWithOptions(const ns::Dictionary& options);

    // This application still records a device token of its own while the shared store holds none:
    // the user signed out in another application sharing the keychain. Changes nothing.
    bool checkForSharedSignOut() const;
    // Reloads the account from the shared store (`resuming`: NO at start-up, YES on resume) and sets
    // the authentication state: signed in with a device token, signed out without. True when the
    // account was set up (the first call) or its device token changed.
    bool refreshFromStorage(bool resuming);
    // The account's token for the file system; none while no account service exists.
    std::shared_ptr<KPXAccountToken> getAccountToken() const;

    std::int32_t networkState() const { return networkState_; }
    void setNetworkState(std::int32_t state);
    std::int32_t authenticationState() const { return authenticationState_; }
    void setAuthenticationState(std::int32_t state);
    bool authenticationExpired() const { return authenticationExpired_; }
    void setAuthenticationExpired(bool expired);
    const std::optional<std::string>& userId() const { return userId_; }
    void setUserId(std::optional<std::string> userId);
    const std::optional<std::string>& profileEmail() const { return profileEmail_; }
    void setProfileEmail(std::optional<std::string> email);
    // Host name of the account service's address; none without a service.
    const std::optional<std::string>& serverEndpoint() const { return serverEndpoint_; }
    void setServerEndpoint(std::optional<std::string> endpoint);

    bool debugIgnoreDeviceToken() const { return debugIgnoreDeviceToken_; }
    void setDebugIgnoreDeviceToken(bool on) { debugIgnoreDeviceToken_ = on; }
    // Asks for a fixed, already expired test account; it takes effect with the account service.
    bool debugUseExpiredTokens() const { return debugUseExpiredTokens_; }
    void setDebugUseExpiredTokens(bool on) { debugUseExpiredTokens_ = on; }

    // Starts following the internet route's reachability (done by createWithOptions).
    void startWatchingReachability();

private:
    // Takes the device token and sets the authentication state; true when the account was set up or
    // the token changed.
    bool setUpAccountWithDeviceToken(const std::optional<std::string>& deviceToken);
    void updateWithReachability(const net::Reachability& reachability);

    std::int32_t networkState_ = kNoNetwork;
    std::int32_t authenticationState_ = kSignedOut;
    bool authenticationExpired_ = false;
    std::optional<std::string> userId_;
    std::optional<std::string> profileEmail_;
    std::optional<std::string> serverEndpoint_;
    bool debugIgnoreDeviceToken_ = false;
    bool debugUseExpiredTokens_ = false;

    // Whether the account has been set up from the keychain, and the device token it holds.
    bool accountSetUp_ = false;
    std::optional<std::string> deviceToken_;

    std::shared_ptr<net::Reachability> internetReach_;
    ns::ObserverToken reachabilityObserver_;
};
