/*
 * Answers the kit's account questions by forwarding each call to one shared token object; without
 * a token the answers are nullopt, false and empty strings.
 */
#include "framework/Classes/view/assetpicker/tavex_assetra_account_token_bridge.h"

TavexAssetraAccountTokenBridge::TavexAssetraAccountTokenBridge(std::shared_ptr<KPXAccountToken> token)
    : token_(std::move(token)) {}

std::optional<std::string> TavexAssetraAccountTokenBridge::getToken() {
    return token_ ? token_->getToken() : std::nullopt;
}

bool TavexAssetraAccountTokenBridge::RefreshAsyncCompletionHandler(bool flag,
                                                                   std::function<void(bool)> completionHandler) {
    // Without a token the handler is dropped uncalled, and the false return is the only answer.
    return token_ ? token_->refreshAsyncShowUI(std::move(completionHandler), flag) : false;
}

std::string TavexAssetraAccountTokenBridge::baseURL() {
    std::lock_guard<std::mutex> hold(lock_);
    return token_ ? token_->baseURL() : std::string();
}

std::string TavexAssetraAccountTokenBridge::apiKey() {
    std::lock_guard<std::mutex> hold(lock_);
    return token_ ? token_->apiKey() : std::string();
}
