#include "framework/Classes/model/kpx_account_model.h"

#include "framework/Classes/services/kpx_keychain.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/reachability.h"

namespace {

const char* const kNetworkState = "networkState";
const char* const kAuthenticationState = "authenticationState";
const char* const kAuthenticationExpired = "authenticationExpired";
const char* const kUserId = "userId";
const char* const kProfileEmail = "profileEmail";
const char* const kServerEndpoint = "serverEndpoint";

ns::Variant OptionalText(const std::optional<std::string>& text) {
    return text ? ns::Variant(*text) : ns::Variant();
}

bool BooleanOption(const ns::Dictionary& options, const char* key) {
    const auto found = options.find(key);
    return found != options.end() && found->second.boolValue();
}

}  // namespace

KPXAccountModel::KPXAccountModel() {
    declareProperty(kNetworkState, [this] { return ns::Variant(networkState_); });
    declareProperty(kAuthenticationState, [this] { return ns::Variant(authenticationState_); });
    declareProperty(kAuthenticationExpired, [this] { return ns::Variant(authenticationExpired_); });
    declareProperty(kUserId, [this] { return OptionalText(userId_); });
    declareProperty(kProfileEmail, [this] { return OptionalText(profileEmail_); });
    declareProperty(kServerEndpoint, [this] { return OptionalText(serverEndpoint_); });
}

KPXAccountModel::~KPXAccountModel() {
    reachabilityObserver_.remove();
    if (internetReach_) internetReach_->stopNotifier();
}

std::shared_ptr<KPXAccountModel> KPXAccountModel::createWithOptions(const ns::Dictionary& options) {
    auto model = std::make_shared<KPXAccountModel>();
    model->setDebugIgnoreDeviceToken(BooleanOption(options, kKPXModelDebugIgnoreAccountDeviceToken));
    model->setDebugUseExpiredTokens(BooleanOption(options, kKPXModelDebugUseAccountExpiredTokens));
    model->startWatchingReachability();
    return model;
}

void KPXAccountModel::startWatchingReachability() {
    if (internetReach_) return;
    std::weak_ptr<KPXAccountModel> weak = std::static_pointer_cast<KPXAccountModel>(shared_from_this());
    reachabilityObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        net::kReachabilityChangedNotification, nullptr, [weak](const ns::Notification& notification) {
            auto self = weak.lock();
            auto reachability = std::dynamic_pointer_cast<net::Reachability>(notification.object());
            if (self && reachability) self->updateWithReachability(*reachability);
        });
    internetReach_ = net::Reachability::reachabilityForInternetConnection();
    internetReach_->startNotifier();
    updateWithReachability(*internetReach_);
}

void KPXAccountModel::updateWithReachability(const net::Reachability& reachability) {
    switch (reachability.currentReachabilityStatus()) {
        case net::NotReachable: setNetworkState(kNoNetwork); break;
        case net::ReachableViaWiFi: setNetworkState(kWiFi); break;
        case net::ReachableViaWWAN: setNetworkState(kCellular); break;
        default: break;
    }
}

bool KPXAccountModel::checkForSharedSignOut() const {
    return KPXKeychain::privateKeychain()->stringForKey(kKPXAccountPrivateLastDeviceTokenKey).has_value() &&
           !KPXKeychain::sharedKeychain()->stringForKey(kKPXAccountLastDeviceTokenKey).has_value();
}

bool KPXAccountModel::refreshFromStorage(bool resuming) {
    const auto shared = KPXKeychain::sharedKeychain();
    auto deviceToken = shared->stringForKey(kKPXAccountLastDeviceTokenKey);
    auto userId = shared->stringForKey(kKPXAccountUserIdKey);
    auto email = shared->stringForKey(kKPXAccountProfileEmailKey);
    if (!resuming && debugIgnoreDeviceToken_) {
        deviceToken.reset();
        userId.reset();
        email.reset();
    }
    // Who the user is counts only together with a device token.
    if (!deviceToken) {
        userId.reset();
        email.reset();
    }
    setUserId(std::move(userId));
    setProfileEmail(std::move(email));
    return setUpAccountWithDeviceToken(deviceToken);
}

bool KPXAccountModel::setUpAccountWithDeviceToken(const std::optional<std::string>& deviceToken) {
    bool changed = true;
    if (accountSetUp_) {
        changed = deviceToken != deviceToken_;
    }
    accountSetUp_ = true;
    deviceToken_ = deviceToken;
    setAuthenticationState(deviceToken ? kSignedIn : kSignedOut);
    return changed;
}

std::shared_ptr<KPXAccountToken> KPXAccountModel::getAccountToken() const { return nullptr; }

void KPXAccountModel::setNetworkState(std::int32_t state) {
    changeValueForKey(kNetworkState, [&] { networkState_ = state; });
}

void KPXAccountModel::setAuthenticationState(std::int32_t state) {
    changeValueForKey(kAuthenticationState, [&] { authenticationState_ = state; });
}

void KPXAccountModel::setAuthenticationExpired(bool expired) {
    changeValueForKey(kAuthenticationExpired, [&] { authenticationExpired_ = expired; });
}

void KPXAccountModel::setUserId(std::optional<std::string> userId) {
    changeValueForKey(kUserId, [&] { userId_ = std::move(userId); });
}

void KPXAccountModel::setProfileEmail(std::optional<std::string> email) {
    changeValueForKey(kProfileEmail, [&] { profileEmail_ = std::move(email); });
}

void KPXAccountModel::setServerEndpoint(std::optional<std::string> endpoint) {
    changeValueForKey(kServerEndpoint, [&] { serverEndpoint_ = std::move(endpoint); });
}
