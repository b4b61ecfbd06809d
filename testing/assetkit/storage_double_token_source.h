#pragma once
// The asset kit's account-token source for tests that talk to the cloud-storage double: it always holds
// the double's accepted token, at the double's address, and never refreshes.

#include <functional>
#include <optional>
#include <string>

#include "assetkit/source/core/tavex_assetra_account_token_provider.h"

namespace test_services {

class StorageDoubleTokenSource : public TavexAssetraAccountTokenProvider {
public:
    explicit StorageDoubleTokenSource(std::string url, std::string token = "test-token")
        : url_(std::move(url)), token_(std::move(token)) {}
    std::optional<std::string> getToken() override { return token_; }
    bool RefreshAsyncCompletionHandler(bool, std::function<void(bool)>) override { return false; }
    std::string baseURL() override { return url_; }
    std::string apiKey() override { return "key"; }

private:
    std::string url_;
    std::string token_;
};

}  // namespace test_services
