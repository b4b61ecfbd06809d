/*
 * Feeds worker threads the per-connection values a request needs. The base class gives plain
 * defaults, while ResourceProviderImpl passes token work to its AccessTokenCoordinator and keeps a
 * per-thread record of the token handed out. GetAccessToken writes that record and
 * CreateAccessToken reads it, so the first should precede the second on a thread. The object's
 * lock covers the record and the user agent; the other strings are const and read without it.
 */
#include "assetkit/core/nimbo/resource_provider.h"

#include "assetkit/core/network/http_request_options.h"
#include "assetkit/core/nimbo/exception_impl.h"

namespace assetra::nimbo {

namespace {

constexpr const char* kSyncUserAgent = "TavexAssetraNimbo-Sync/3.0.6 (ios; U)";
constexpr const char* kAsyncUserAgent = "TavexAssetraNimbo-Async/3.0.6 (ios; U)";
// The platform's policy that reloads and ignores locally cached data.
constexpr unsigned kReloadIgnoringLocalCacheData = 1;

// The coordinator is made only once both needs are checked.
std::shared_ptr<AccessTokenCoordinator> MakeCoordinator(const std::shared_ptr<thread::Dispatcher>& dispatcher,
                                                        const std::shared_ptr<AccessTokenProvider>& tokenProvider) {
    // Runs inside the first member initialiser, so a missing argument raises before the other
    // members are built.
    Require(dispatcher != nullptr);
    Require(tokenProvider != nullptr);
    return AccessTokenCoordinator::Create(tokenProvider, dispatcher);
}

}  // namespace

std::string ResourceProvider::GetUserAgentString() const { return kSyncUserAgent; }

std::string ResourceProvider::GetCommonArguments() const { return {}; }

std::shared_ptr<network::HttpRequest> ResourceProvider::CreateRequest() const { return network::HttpRequest::Create(); }

ResourceProvider::ThreadNotifier ResourceProvider::GetThreadBeginNotifier() const { return nullptr; }

ResourceProvider::ThreadNotifier ResourceProvider::GetThreadEndNotifier() const { return nullptr; }

ResourceProviderImpl::ResourceProviderImpl(const std::shared_ptr<thread::Dispatcher>& dispatcher,
                                           const std::shared_ptr<AccessTokenProvider>& tokenProvider,
                                           const std::string& baseUrl, const std::string& apiKey,
                                           const std::string& commonArguments, ThreadNotifier threadBegin,
                                           ThreadNotifier threadEnd)
    : mCoordinator(MakeCoordinator(dispatcher, tokenProvider)),
      mUserAgent(kAsyncUserAgent),
      mBaseUrl(baseUrl),
      mApiKey(apiKey),
      mCommonArguments(commonArguments),
      mThreadBegin(threadBegin),
      mThreadEnd(threadEnd) {}

std::string ResourceProviderImpl::GetAccessToken() const {
    // Fetched before the lock is taken, which keeps the call into the coordinator outside it.
    std::string token = mCoordinator->GetToken();
    thread::LockGuard<ResourceProviderImpl> guard(*this);
    mLastTokens[boost::this_thread::get_id()] = token;
    return token;
}

bool ResourceProviderImpl::CreateAccessToken() {
    std::string lastToken;
    {
        // The inner scope releases the lock before the wait below; held through it, the lock would
        // stall other workers in GetAccessToken. A thread with no record reports an empty token.
        thread::LockGuard<ResourceProviderImpl> guard(*this);
        auto handedOut = mLastTokens.find(boost::this_thread::get_id());
        if (handedOut != mLastTokens.end()) lastToken = handedOut->second;
    }
    // If this worker sent t1 and another has since brought in t2, t1 is what gets reported, and
    // the coordinator can answer true without a new request.
    return mCoordinator->RequestNewTokenFromWorkerThread(lastToken, true);
}

std::string ResourceProviderImpl::GetUserAgentString() const {
    // The copy is made under the lock because ChangeUserAgentString may replace the string from
    // another thread.
    thread::LockGuard<ResourceProviderImpl> guard(*this);
    return mUserAgent;
}

void ResourceProviderImpl::ChangeUserAgentString(const std::string& userAgent) {
    thread::LockGuard<ResourceProviderImpl> guard(*this);
    mUserAgent = userAgent;
}

std::shared_ptr<network::HttpRequest> ResourceProviderImpl::CreateRequest() const {
    std::shared_ptr<network::HttpRequest> request = network::HttpRequest::Create();
    std::shared_ptr<network::IosxHttpRequestOptions> options = request->GetOptions();
    options->SetCachePolicy(kReloadIgnoringLocalCacheData);
    options->SetUsePipelining(false);
    return request;
}

void ResourceProviderImpl::Terminate() { mCoordinator->Terminate(); }

}  // namespace assetra::nimbo
