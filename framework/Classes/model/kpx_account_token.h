#pragma once
// What the rest of the program needs of the signed-in account: the current access token and a way to
// renew it, blocking on a worker or with a completion on the main thread. The account service's own
// token object implements it; the file system, the theme sync, the asset kit's bridge and the desktop
// push only ever see this face, so none of them depends on how sign-in works.

#include <functional>
#include <optional>
#include <string>

class KPXAccountToken {
public:
    virtual ~KPXAccountToken() = default;

    // The current access token, or none when nobody is signed in. Any thread.
    virtual std::optional<std::string> getToken() = 0;
    // Renews the token and blocks until the attempt has ended; YES only when a token is there after it.
    // Answers NO at once on the main thread, which must stay free to run the attempt.
    virtual bool refresh(bool signInScreenAllowed) = 0;
    // Starts an attempt without blocking; YES when the block will be called once, on the main thread.
    virtual bool refreshAsyncShowUI(std::function<void(bool)> completion, bool showUI) = 0;
    // The cloud-storage API root and the API key the token is good for.
    virtual std::string baseURL() = 0;
    virtual std::string apiKey() = 0;
};
