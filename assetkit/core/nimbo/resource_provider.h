#pragma once
// What a request's worker-thread work sees of its connection: the token and a way to a fresh one, the
// user agent, the base URL, the API key, and new HTTP requests set up for the service.

#include <map>
#include <memory>
#include <string>

#include <boost/thread/thread.hpp>

#include "assetkit/core/network/http_request.h"
#include "assetkit/core/nimbo/access_token_coordinator.h"
#include "assetkit/core/thread/lockable.h"
#include "assetkit/core/thread/queue.h"

namespace assetra::nimbo {

class ResourceProvider {
public:
    using ThreadNotifier = thread::Queue::ThreadNotifier;

    virtual ~ResourceProvider() = default;
    virtual std::string GetAccessToken() const = 0;
    // Blocks the calling worker until a fresh token is there (true: send again) or none can be had.
    virtual bool CreateAccessToken() = 0;
    virtual std::string GetUserAgentString() const;
    virtual std::string GetBaseUrl() const = 0;
    virtual std::string GetApiKey() const = 0;
    virtual std::string GetCommonArguments() const;
    virtual std::shared_ptr<network::HttpRequest> CreateRequest() const;
    virtual ThreadNotifier GetThreadBeginNotifier() const;
    virtual ThreadNotifier GetThreadEndNotifier() const;
};

class ResourceProviderImpl : public ResourceProvider, public thread::Lockable {
public:
    // Raises "Require failure" without a dispatcher or a token provider.
    ResourceProviderImpl(const std::shared_ptr<thread::Dispatcher>& dispatcher,
                         const std::shared_ptr<AccessTokenProvider>& tokenProvider, const std::string& baseUrl,
                         const std::string& apiKey, const std::string& commonArguments, ThreadNotifier threadBegin,
                         ThreadNotifier threadEnd);

    std::string GetAccessToken() const override;
    bool CreateAccessToken() override;
    std::string GetUserAgentString() const override;
    std::string GetBaseUrl() const override { return mBaseUrl; }
    std::string GetApiKey() const override { return mApiKey; }
    std::string GetCommonArguments() const override { return mCommonArguments; }
    // Reloads from the service every time, without pipelining.
    std::shared_ptr<network::HttpRequest> CreateRequest() const override;
    ThreadNotifier GetThreadBeginNotifier() const override { return mThreadBegin; }
    ThreadNotifier GetThreadEndNotifier() const override { return mThreadEnd; }
    virtual void ChangeUserAgentString(const std::string& userAgent);

    // Token waits, now and later, fail at once.
    void Terminate();

private:
    std::shared_ptr<AccessTokenCoordinator> mCoordinator;
    // The token each worker was last handed: a worker refused with the token it sent must not report
    // the fresher one another worker has fetched since, or that one would be refreshed again.
    mutable std::map<boost::thread::id, std::string> mLastTokens;
    std::string mUserAgent;
    const std::string mBaseUrl;
    const std::string mApiKey;
    const std::string mCommonArguments;
    const ThreadNotifier mThreadBegin;
    const ThreadNotifier mThreadEnd;
};

}  // namespace assetra::nimbo
