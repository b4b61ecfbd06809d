#pragma once
// Feeds the cloud-storage client's token coordination from the application's account-token source. One
// refresh is pending at a time; its completion runs at most once, and never after the provider is gone.

#include <functional>
#include <memory>

#include "assetkit/core/nimbo/access_token_provider.h"
#include "assetkit/source/core/tavex_assetra_account_token_provider.h"

namespace assetra::mui::cloud {

class FPAccessTokenProvider : public nimbo::AccessTokenProvider,
                              public std::enable_shared_from_this<FPAccessTokenProvider> {
public:
    // The source may be null: no token, and no refresh starts.
    explicit FPAccessTokenProvider(std::shared_ptr<TavexAssetraAccountTokenProvider> source)
        : mSource(std::move(source)) {}

    std::string GetAccessToken() const override;
    bool RequestAccessToken(bool force, Completion completion) override;

private:
    std::shared_ptr<TavexAssetraAccountTokenProvider> mSource;
    Completion mPending;
};

}  // namespace assetra::mui::cloud
