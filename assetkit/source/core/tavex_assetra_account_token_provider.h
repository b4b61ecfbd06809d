#pragma once
// How the kit reaches the signed-in user's account: the access token, a way to renew it, and the
// cloud-storage API root and key the token is good for. The host installs one in the session.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TavexAssetraAccountTokenProvider {
public:
    virtual ~TavexAssetraAccountTokenProvider() = default;
    // The current access token; none when nobody is signed in.
    virtual std::optional<std::string> getToken() = 0;
    // True when a refresh was started; the block then hears, once, whether it brought a token.
    virtual bool RefreshAsyncCompletionHandler(bool flag, std::function<void(bool)> completionHandler) = 0;
    virtual std::string baseURL() = 0;
    virtual std::string apiKey() = 0;
};

using TavexAssetraAccountTokenProviderPtr = std::shared_ptr<TavexAssetraAccountTokenProvider>;
