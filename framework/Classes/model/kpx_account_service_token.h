#pragma once
// The account token the account service hands out: it keeps the service alive, reads its access token and
// renews it, blocking on a worker or asynchronously with a block called once on the main thread.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/Classes/model/kpx_account_token.h"

class KPXAccountService;

class KPXAccountServiceToken : public KPXAccountToken, public std::enable_shared_from_this<KPXAccountServiceToken> {
public:
    KPXAccountServiceToken(std::shared_ptr<KPXAccountService> owner, std::string baseURL, std::string apiKey);
    ~KPXAccountServiceToken() override;

    std::optional<std::string> getToken() override;
    bool refresh(bool signInScreenAllowed) override;
    bool refreshAsyncShowUI(std::function<void(bool)> completion, bool showUI) override;
    std::string baseURL() override { return baseURL_; }
    std::string apiKey() override { return apiKey_; }

    // Sent by the service at the end of the attempt: the pending block, once, with the outcome.
    void tokenNotifier(bool outcome);

    std::shared_ptr<KPXAccountService> owner() const;
    void setOwner(std::shared_ptr<KPXAccountService> owner);

private:
    const std::string baseURL_;
    const std::string apiKey_;
    mutable std::mutex mutex_;
    std::shared_ptr<KPXAccountService> owner_;
    std::function<void(bool)> tokenNotifier_;
};
