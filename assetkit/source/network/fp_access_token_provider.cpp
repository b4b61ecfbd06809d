/*
 * Answers token reads straight from the account-token source and turns its refresh callback into
 * one stored completion, which the callback finds again through a weak reference.
 */
#include "assetkit/source/network/fp_access_token_provider.h"

namespace assetra::mui::cloud {

std::string FPAccessTokenProvider::GetAccessToken() const {
    if (!mSource) return {};
    return mSource->getToken().value_or(std::string());
}

bool FPAccessTokenProvider::RequestAccessToken(bool force, Completion completion) {
    mPending = std::move(completion);
    if (!mSource) {
        mPending = nullptr;
        return false;
    }
    std::weak_ptr<FPAccessTokenProvider> weak = weak_from_this();
    const bool started = mSource->RefreshAsyncCompletionHandler(force, [weak](bool success) {
        auto self = weak.lock();
        if (!self || !self->mPending) return;
        // Moved out and cleared before the call, so a completion that starts another refresh can
        // store its own without this one wiping it.
        Completion pending = std::move(self->mPending);
        self->mPending = nullptr;
        pending(success);
    });
    if (!started) mPending = nullptr;
    return started;
}

}  // namespace assetra::mui::cloud
