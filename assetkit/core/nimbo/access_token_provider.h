#pragma once
// Where the cloud-storage client gets its bearer token: supplied by the embedding code, which owns
// sign-in and token refresh. Both operations are called on the main thread.

#include <functional>
#include <string>

namespace assetra::nimbo {

class AccessTokenProvider {
public:
    using Completion = std::function<void(bool available)>;

    virtual ~AccessTokenProvider() = default;

    // The current token; empty when there is none.
    virtual std::string GetAccessToken() const = 0;
    // Asks for a new token. True: a request is under way and `completion` will be called later on the
    // main thread, with true when GetAccessToken now answers the new token. False: nothing was started
    // and `completion` is never called.
    virtual bool RequestAccessToken(bool force, Completion completion) = 0;
};

}  // namespace assetra::nimbo
