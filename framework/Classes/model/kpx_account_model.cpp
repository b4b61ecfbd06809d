/*
 * Holds the state of an account: who is signed in, storage figures, profile names and the kind of
 * network. The values are declared as properties, and the setters change them through
 * changeValueForKey under the same keys. refreshFromStorage reads token and identity from the
 * shared keychain and creates or updates the account service; the service's callbacks then update
 * the state and save or clear the keychain. Models should come from createWithOptions, since
 * watching the network and creating the service both need a shared_ptr to the model. Only the
 * service pointer is guarded by a mutex here.
 */
#include "framework/Classes/model/kpx_account_model.h"

#include <unistd.h>

#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/services/kpx_keychain.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/system_log.h"
#include "platform/net/reachability.h"
#include "platform/net/url.h"

namespace {

// Each key serves twice, in declareProperty and in the matching setter. If the two differed, a
// change would be announced under a name that isn't declared.
const char* const kNetworkState = "networkState";
const char* const kAuthenticationState = "authenticationState";
const char* const kAuthenticationExpired = "authenticationExpired";
const char* const kAccountService = "accountService";
const char* const kUserId = "userId";
const char* const kClientID = "clientID";
const char* const kEnvironment = "environment";
const char* const kServerEndpoint = "serverEndpoint";
const char* const kStorageRemaining = "storageRemaining";
const char* const kStorageUsed = "storageUsed";
const char* const kStorageQuota = "storageQuota";
const char* const kProfileName = "profileName";
const char* const kProfileEmail = "profileEmail";
const char* const kProfileLastName = "profileLastName";
const char* const kProfileFirstName = "profileFirstName";

// An absent text becomes an empty Variant, so readers can tell "not known" from a text without
// characters.
ns::Variant OptionalText(const std::optional<std::string>& text) {
    return text ? ns::Variant(*text) : ns::Variant();
}

// A missing key counts as false, so a debug switch is off unless asked for.
bool BooleanOption(const ns::Dictionary& options, const char* key) {
    const auto found = options.find(key);
    return found != options.end() && found->second.boolValue();
}

// A missing key, a value of another type and an empty text all give nullopt, so an empty token
// can't pass for a present one.
std::optional<std::string> TextOption(const ns::Dictionary& options, const char* key) {
    const auto found = options.find(key);
    if (found == options.end() || !found->second.isString() || found->second.stringValue().empty()) return std::nullopt;
    return found->second.stringValue();
}

// The name the user gave this machine.
std::string DeviceName() {
    // The buffer is zeroed and its last byte is withheld from gethostname, because POSIX doesn't
    // promise a terminator when a name is cut short. The name therefore ends within the buffer.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "Desktop";
    return name;
}

}  // namespace

KPXAccountModel::KPXAccountModel() {
    // The getters capture this and read the fields when called, so they follow later changes but
    // must not be used after the model is gone.
    declareProperty(kNetworkState, [this] { return ns::Variant(networkState_); });
    declareProperty(kAuthenticationState, [this] { return ns::Variant(authenticationState_); });
    declareProperty(kAuthenticationExpired, [this] { return ns::Variant(authenticationExpired_); });
    // Readers learn only whether a service exists; the service itself isn't exposed as a property.
    declareProperty(kAccountService, [this] { return ns::Variant(accountService() != nullptr); });
    declareProperty(kUserId, [this] { return OptionalText(userId_); });
    declareProperty(kClientID, [this] { return ns::Variant(clientID_); });
    declareProperty(kEnvironment, [this] { return ns::Variant(environment_); });
    declareProperty(kServerEndpoint, [this] { return OptionalText(serverEndpoint_); });
    declareProperty(kStorageRemaining, [this] { return ns::Variant(static_cast<double>(storageRemaining_)); });
    declareProperty(kStorageUsed, [this] { return ns::Variant(static_cast<double>(storageUsed_)); });
    declareProperty(kStorageQuota, [this] { return ns::Variant(static_cast<double>(storageQuota_)); });
    declareProperty(kProfileName, [this] { return OptionalText(profileName_); });
    declareProperty(kProfileEmail, [this] { return OptionalText(profileEmail_); });
    declareProperty(kProfileLastName, [this] { return OptionalText(profileLastName_); });
    declareProperty(kProfileFirstName, [this] { return OptionalText(profileFirstName_); });

    // Without host strings these fields keep their initial values. They are assigned directly and
    // not through the setters, which is enough here, as nobody can be observing an object still
    // being built.
    if (const auto host = kpx::HostStrings()) {
        environment_ = host->modelEnvironment();
        applicationVersion_ = host->modelApplicationVersion();
        clientID_ = host->modelClientIDForHostApp();
        clientSecret_ = host->modelClientSecretForHostApp();
        clientState_ = host->modelClientStateForHostApp();
    }
}

// The observer is removed before the notifier stops, so stopping can't call it again.
// internetReach_ is null if watching never began.
KPXAccountModel::~KPXAccountModel() {
    reachabilityObserver_.remove();
    if (internetReach_) internetReach_->stopNotifier();
}

std::shared_ptr<KPXAccountModel> KPXAccountModel::createWithOptions(const ns::Dictionary& options) {
    // A shared_ptr must own the model before startWatchingReachability runs, because
    // shared_from_this throws otherwise. The keychain isn't read here; that is left to
    // refreshFromStorage.
    auto model = std::make_shared<KPXAccountModel>();
    model->setDebugIgnoreDeviceToken(BooleanOption(options, kKPXModelDebugIgnoreAccountDeviceToken));
    model->setDebugUseExpiredTokens(BooleanOption(options, kKPXModelDebugUseAccountExpiredTokens));
    model->setDebugExpiredAccount(TextOption(options, kKPXModelDebugExpiredUserId),
                                  TextOption(options, kKPXModelDebugExpiredEmail),
                                  TextOption(options, kKPXModelDebugExpiredDeviceToken));
    model->startWatchingReachability();
    return model;
}

// These values count only while debugUseExpiredTokens_ is on, and from the next
// refreshFromStorage.
void KPXAccountModel::setDebugExpiredAccount(Text userId, Text email, Text deviceToken) {
    debugExpiredUserId_ = std::move(userId);
    debugExpiredEmail_ = std::move(email);
    debugExpiredDeviceToken_ = std::move(deviceToken);
}

void KPXAccountModel::startWatchingReachability() {
    // internetReach_ also marks that watching has begun, so a second call doesn't add a second
    // observer.
    if (internetReach_) return;
    // A strong pointer in the handler would keep the model alive as long as the handler is
    // registered, and the destructor that removes the handler would never run.
    std::weak_ptr<KPXAccountModel> weak = std::static_pointer_cast<KPXAccountModel>(shared_from_this());
    reachabilityObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        net::kReachabilityChangedNotification, nullptr, [weak](const ns::Notification& notification) {
            auto self = weak.lock();
            auto reachability = std::dynamic_pointer_cast<net::Reachability>(notification.object());
            if (self && reachability) self->updateWithReachability(*reachability);
        });
    internetReach_ = net::Reachability::reachabilityForInternetConnection();
    internetReach_->startNotifier();
    // Notifications tell only of later changes, so the present state is fetched once by hand.
    updateWithReachability(*internetReach_);
}

void KPXAccountModel::updateWithReachability(const net::Reachability& reachability) {
    // A status outside the three cases leaves the last known state in place.
    switch (static_cast<int>(reachability.currentReachabilityStatus())) {
        case net::NotReachable: setNetworkState(kNoNetwork); break;
        case net::ReachableViaWiFi: setNetworkState(kWiFi); break;
        case net::ReachableViaWWAN: setNetworkState(kCellular); break;
        default: break;
    }
}

// --- Keychain ---------------------------------------------------------------------------------------------

bool KPXAccountModel::checkForSharedSignOut() const {
    // saveClientInfo writes the token to both keychains, and resetClientInfoAndAccountService
    // clears both. A token in the private one alone therefore means that the shared copy was
    // removed from elsewhere. Only presence is compared: two different tokens give false, and so
    // does having none at all.
    return KPXKeychain::privateKeychain()->stringForKey(kKPXAccountPrivateLastDeviceTokenKey).has_value() &&
           !KPXKeychain::sharedKeychain()->stringForKey(kKPXAccountLastDeviceTokenKey).has_value();
}

// Returns true if the service was created or was given a different token, and false if the token
// is the one it already had.
bool KPXAccountModel::refreshFromStorage(bool resuming) {
    const auto shared = KPXKeychain::sharedKeychain();
    auto deviceToken = shared->stringForKey(kKPXAccountLastDeviceTokenKey);
    auto userId = shared->stringForKey(kKPXAccountUserIdKey);
    auto email = shared->stringForKey(kKPXAccountProfileEmailKey);
    // With resuming set, the stored values are used even when the switch is on, so a sign-in saved
    // since the start isn't dropped.
    if (!resuming && debugIgnoreDeviceToken_) {
        deviceToken.reset();
        userId.reset();
        email.reset();
    }
    // Comes after the ignore switch, so the debug values win if both are on. They are taken as
    // they are, absent ones included.
    if (debugUseExpiredTokens_) {
        ns::systemLog("using already expired device token");
        deviceToken = debugExpiredDeviceToken_;
        userId = debugExpiredUserId_;
        email = debugExpiredEmail_;
    } else if (!deviceToken) {
        // Who the user is counts only together with a device token.
        userId.reset();
        email.reset();
    }
    // User id and email are set before the service, because the call below sets the authentication
    // state, and whoever observes that should find the matching user.
    setUserId(std::move(userId));
    setProfileEmail(std::move(email));
    return setUpAccountServiceWithDeviceToken(deviceToken);
}

bool KPXAccountModel::setUpAccountServiceWithDeviceToken(const Text& deviceToken) {
    bool changed = true;
    if (auto service = accountService()) {
        // Two absent tokens compare equal, so refreshing a signed-out service without a token
        // counts as no change. Creating the service counts as a change even without a token.
        if (service->lastDeviceToken() == deviceToken) {
            changed = false;
        } else {
            // The access and refresh tokens belong to the old device token, so they are dropped
            // along with it.
            service->resetAccessTokenRefreshTokenDeviceToken(std::nullopt, std::nullopt, deviceToken);
        }
    } else {
        // The framework model may not exist yet; an empty guid is then passed on.
        const auto framework = KPXModel::instance();
        const Text guid = framework ? framework->nonUserIdentifiableDeviceGuid() : std::nullopt;
        auto created = KPXCreateAccountServiceForDeviceToken(
            environment_, clientID_, clientSecret_, clientState_, std::nullopt, std::nullopt, deviceToken,
            guid.value_or(std::string()), DeviceName(), applicationVersion_,
            std::static_pointer_cast<KPXAccountModel>(shared_from_this()));
        // Read before the move in the next line, which leaves created empty.
        const auto base = net::URL::URLWithString(created->baseURL());
        setAccountService(std::move(created));
        // Only the host part is published. A base URL that can't be parsed or has no host gives
        // nullopt.
        setServerEndpoint(base && !base->host().empty() ? Text(base->host()) : std::nullopt);
    }
    // Runs on each path, even if the token is unchanged, so an unfinished kSigningIn is also
    // settled by whether a token exists.
    setAuthenticationState(deviceToken ? kSignedIn : kSignedOut);
    return changed;
}

// Saves the token that the service holds at this moment, so call it once the service has its new
// one. Without a service or token, nullopt is handed to both keychains.
void KPXAccountModel::saveClientInfo() {
    const auto service = accountService();
    const Text deviceToken = service ? service->lastDeviceToken() : std::nullopt;
    KPXKeychain::privateKeychain()->setStringForKey(deviceToken, kKPXAccountPrivateLastDeviceTokenKey);
    const auto shared = KPXKeychain::sharedKeychain();
    shared->setStringForKey(deviceToken, kKPXAccountLastDeviceTokenKey);
    shared->setStringForKey(userId_, kKPXAccountUserIdKey);
    shared->setStringForKey(profileEmail_, kKPXAccountProfileEmailKey);
}

void KPXAccountModel::resetClientInfoAndAccountService() {
    // Storage is cleared before the fields, so an observer of the user id that looks into the
    // keychain doesn't find the old user. The service object stays in place, and the
    // authentication state is left to the caller.
    KPXKeychain::privateKeychain()->resetValueForKey(kKPXAccountPrivateLastDeviceTokenKey);
    const auto shared = KPXKeychain::sharedKeychain();
    shared->resetValueForKey(kKPXAccountLastDeviceTokenKey);
    shared->resetValueForKey(kKPXAccountUserIdKey);
    shared->resetValueForKey(kKPXAccountProfileEmailKey);
    setUserId(std::nullopt);
    setProfileEmail(std::nullopt);
    setStorageRemaining(0);
    setStorageUsed(0);
    setStorageQuota(0);
    setProfileName(std::nullopt);
    setProfileLastName(std::nullopt);
    setProfileFirstName(std::nullopt);
}

std::shared_ptr<KPXAccountToken> KPXAccountModel::getAccountToken() const {
    // The local copy keeps the service alive during the call, even if another thread replaces it.
    // Without a service the result is null.
    const auto service = accountService();
    return service ? service->createAccountToken() : nullptr;
}

// --- Account service delegate --------------------------------------------------------------------------------

void KPXAccountModel::accountDidAuthenticate(IKPXAccountService&, const Text& userId, const Text& email,
                                             const Text& name, const Text& firstName, const Text& lastName) {
    // Cleared before the state changes, so an observer of the new state doesn't see a fresh
    // sign-in marked as expired.
    setAuthenticationExpired(false);
    setAuthenticationState(kSignedIn);
    // An absent value means that the service didn't supply it, and the one already known is kept.
    if (userId) setUserId(userId);
    if (email) setProfileEmail(email);
    if (name) setProfileName(name);
    if (firstName) setProfileFirstName(firstName);
    if (lastName) setProfileLastName(lastName);
    // Comes last because it stores the user id and email that may just have been set.
    saveClientInfo();
}

void KPXAccountModel::accountDidDeauthenticate(IKPXAccountService&) {
    // The user's data goes first, so observers of kSignedOut don't find the old user still filled
    // in.
    resetClientInfoAndAccountService();
    setAuthenticationExpired(false);
    setAuthenticationState(kSignedOut);
}

void KPXAccountModel::accountDidFailToAuthenticate(IKPXAccountService&) {
    // Only an attempt in progress is ended. A failure while already signed in leaves the account
    // signed in.
    if (authenticationState_ == kSigningIn) setAuthenticationState(kSignedOut);
}

void KPXAccountModel::accountDidReceiveDeviceToken(IKPXAccountService&) {
    // Stores the new token so that the next refreshFromStorage finds it. The authentication state
    // isn't touched.
    saveClientInfo();
    setAuthenticationExpired(false);
}

void KPXAccountModel::deviceTokenDidExpire(IKPXAccountService&) {
    // Expiry only marks the account: the state stays kSignedIn, and token and user are kept. A
    // report that arrives in any other state is ignored.
    if (authenticationState_ == kSignedIn) setAuthenticationExpired(true);
}

// --- Setters ------------------------------------------------------------------------------------------------

std::shared_ptr<IKPXAccountService> KPXAccountModel::accountService() const {
    // The lock covers only the copying of the pointer, so no service code runs while it is held.
    std::lock_guard lock(serviceMutex_);
    return accountService_;
}

void KPXAccountModel::setAccountService(std::shared_ptr<IKPXAccountService> service) {
    // The lock is taken inside the block and not around the call. The property's getter locks the
    // same mutex through accountService(), so an observer reading it during the change would
    // otherwise wait on a lock its own thread holds.
    changeValueForKey(kAccountService, [&] {
        std::lock_guard lock(serviceMutex_);
        accountService_ = std::move(service);
    });
}

void KPXAccountModel::setNetworkState(std::int32_t state) {
    // There is no comparison with the old value, so setting the same state again also goes through
    // changeValueForKey. The other setters work the same way.
    changeValueForKey(kNetworkState, [&] { networkState_ = state; });
}

void KPXAccountModel::setAuthenticationState(std::int32_t state) {
    changeValueForKey(kAuthenticationState, [&] { authenticationState_ = state; });
}

void KPXAccountModel::setAuthenticationExpired(bool expired) {
    changeValueForKey(kAuthenticationExpired, [&] { authenticationExpired_ = expired; });
}

void KPXAccountModel::setUserId(Text userId) {
    // Texts are taken by value and moved in, so a caller can hand over its own copy, or
    // std::nullopt to clear the field.
    changeValueForKey(kUserId, [&] { userId_ = std::move(userId); });
}

void KPXAccountModel::setClientID(std::string clientID) {
    // The client id and the environment reach the service only when it is created. A change made
    // here later isn't passed to an existing service.
    changeValueForKey(kClientID, [&] { clientID_ = std::move(clientID); });
}

void KPXAccountModel::setEnvironment(std::int32_t environment) {
    changeValueForKey(kEnvironment, [&] { environment_ = environment; });
}

void KPXAccountModel::setServerEndpoint(Text endpoint) {
    changeValueForKey(kServerEndpoint, [&] { serverEndpoint_ = std::move(endpoint); });
}

void KPXAccountModel::setStorageRemaining(float value) {
    // A float holds whole numbers exactly only up to 16,777,216; larger figures may be rounded.
    // The getter's widening to double loses nothing more.
    changeValueForKey(kStorageRemaining, [&] { storageRemaining_ = value; });
}

void KPXAccountModel::setStorageUsed(float value) {
    changeValueForKey(kStorageUsed, [&] { storageUsed_ = value; });
}

void KPXAccountModel::setStorageQuota(float value) {
    changeValueForKey(kStorageQuota, [&] { storageQuota_ = value; });
}

void KPXAccountModel::setProfileName(Text name) {
    // Profile names live only in memory: saveClientInfo stores the user id and email but no names,
    // so a new model has none until accountDidAuthenticate supplies them.
    changeValueForKey(kProfileName, [&] { profileName_ = std::move(name); });
}

void KPXAccountModel::setProfileEmail(Text email) {
    changeValueForKey(kProfileEmail, [&] { profileEmail_ = std::move(email); });
}

void KPXAccountModel::setProfileLastName(Text name) {
    changeValueForKey(kProfileLastName, [&] { profileLastName_ = std::move(name); });
}

void KPXAccountModel::setProfileFirstName(Text name) {
    changeValueForKey(kProfileFirstName, [&] { profileFirstName_ = std::move(name); });
}
