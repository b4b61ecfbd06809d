/*
 * Forwards token reads and renewals to the owning account service and carries one pending block
 * from the start of an asynchronous attempt to its end. The owner is copied out under the mutex
 * and called with the lock released, because the service may report back into this object, which
 * takes the same mutex again.
 */
#include "framework/Classes/model/kpx_account_service_token.h"

#include "framework/Classes/model/kpx_account_service.h"

KPXAccountServiceToken::KPXAccountServiceToken(std::shared_ptr<KPXAccountService> owner, std::string baseURL,
                                               std::string apiKey)
    : baseURL_(std::move(baseURL)), apiKey_(std::move(apiKey)), owner_(std::move(owner)) {}

KPXAccountServiceToken::~KPXAccountServiceToken() = default;

std::shared_ptr<KPXAccountService> KPXAccountServiceToken::owner() const {
    std::lock_guard lock(mutex_);
    return owner_;
}

void KPXAccountServiceToken::setOwner(std::shared_ptr<KPXAccountService> owner) {
    std::lock_guard lock(mutex_);
    owner_ = std::move(owner);
}

std::optional<std::string> KPXAccountServiceToken::getToken() {
    const auto service = owner();
    return service ? service->currentAccessToken() : std::nullopt;
}

bool KPXAccountServiceToken::refresh(bool signInScreenAllowed) {
    const auto service = owner();
    return service && service->refresh(signInScreenAllowed);
}

bool KPXAccountServiceToken::refreshAsyncShowUI(std::function<void(bool)> completion, bool showUI) {
    std::shared_ptr<KPXAccountService> service;
    {
        std::lock_guard lock(mutex_);
        // A block left from an earlier call on this token is dropped without being called.
        tokenNotifier_ = nullptr;
        service = owner_;
        if (!service) return false;
        tokenNotifier_ = std::move(completion);
    }
    // Registered first, so that an attempt that ends at once still reaches the block.
    const auto self = shared_from_this();
    service->registerForTokenNotifications(self);
    // A refusal, as when an attempt is already running, takes back both the registration and the
    // stored block, so the token does not keep the caller's captures alive.
    if (!service->internalAuthenticate(showUI)) {
        service->unregisterForTokenNotifications(self);
        std::lock_guard lock(mutex_);
        tokenNotifier_ = nullptr;
        return false;
    }
    return true;
}

void KPXAccountServiceToken::tokenNotifier(bool outcome) {
    std::function<void(bool)> block;
    {
        std::lock_guard lock(mutex_);
        // Emptying the member under the lock makes a second report find nothing. The block then
        // runs unlocked, since it may start another refresh on this token.
        block = std::exchange(tokenNotifier_, nullptr);
    }
    if (block) block(outcome);
}
