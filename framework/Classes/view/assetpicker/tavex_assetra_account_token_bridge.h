#pragma once
// The framework's answer to the asset kit's question for the signed-in account: it passes the kit's calls
// on to the account token current when the import menu or the save browser was prepared.

#include <memory>
#include <mutex>

#include "assetkit/source/core/tavex_assetra_account_token_provider.h"
#include "framework/Classes/model/kpx_account_token.h"

class TavexAssetraAccountTokenBridge : public TavexAssetraAccountTokenProvider {
public:
    explicit TavexAssetraAccountTokenBridge(std::shared_ptr<KPXAccountToken> token);

    const std::shared_ptr<KPXAccountToken>& kpx_account_token() const { return token_; }
    void setKpx_account_token(std::shared_ptr<KPXAccountToken> token) { token_ = std::move(token); }

    std::optional<std::string> getToken() override;
    // The flag is whether a sign-in screen may be shown; the token's answer comes back unchanged.
    bool RefreshAsyncCompletionHandler(bool flag, std::function<void(bool)> completionHandler) override;
    // These two may be called from any thread.
    std::string baseURL() override;
    std::string apiKey() override;

private:
    std::shared_ptr<KPXAccountToken> token_;
    std::mutex lock_;
};
