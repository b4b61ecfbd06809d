#include "assetkit/core/nimbo/access_token_coordinator.h"

#include "assetkit/core/nimbo/exception_impl.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/system_log.h"

namespace assetra::nimbo {

namespace {

// A provider is the embedding code's: whatever it throws reads as having no token.
std::string GetAccessToken(const std::shared_ptr<AccessTokenProvider>& provider) {
    if (!provider) return {};
    try {
        return provider->GetAccessToken();
    } catch (...) {
        return {};
    }
}

// Carries a request to the main thread. It holds the coordinator weakly, so a queued request never
// keeps a finished connection's coordinator alive.
class ProviderMainThreadTask : public thread::Dispatcher::Task {
public:
    ProviderMainThreadTask(const std::weak_ptr<AccessTokenCoordinator>& coordinator, bool force)
        : mCoordinator(coordinator), mForce(force) {}

    void DispatcherTaskPerform() override {
        if (std::shared_ptr<AccessTokenCoordinator> coordinator = mCoordinator.lock())
            coordinator->RequestNewTokenFromMainThread(mForce);
    }

private:
    std::weak_ptr<AccessTokenCoordinator> mCoordinator;
    bool mForce;
};

}  // namespace

AccessTokenCoordinator::AccessTokenCoordinator(const std::shared_ptr<AccessTokenProvider>& provider,
                                               const std::shared_ptr<thread::Dispatcher>& dispatcher)
    : mDispatcher(dispatcher), mProvider(provider) {
    Require(provider != nullptr);
    mToken = GetAccessToken(mProvider);
}

std::shared_ptr<AccessTokenCoordinator> AccessTokenCoordinator::Create(
    const std::shared_ptr<AccessTokenProvider>& provider, const std::shared_ptr<thread::Dispatcher>& dispatcher) {
    std::shared_ptr<AccessTokenCoordinator> coordinator(new AccessTokenCoordinator(provider, dispatcher));
    coordinator->Initialize(coordinator);
    return coordinator;
}

void AccessTokenCoordinator::Initialize(const std::shared_ptr<AccessTokenCoordinator>& self) {
    boost::lock_guard<boost::mutex> lock(mMutex);
    mWeakSelf = self;
}

std::string AccessTokenCoordinator::GetToken() const {
    boost::lock_guard<boost::mutex> lock(mMutex);
    return mToken;
}

bool AccessTokenCoordinator::RequestNewTokenFromWorkerThread(const std::string& failedToken, bool force) {
    // The dispatcher would run the request in place, with the mutex held, and the wait below would then
    // stop the loop that delivers the provider's answer.
    if (ns::RunLoop::isMainThread() || (mDispatcher && mDispatcher->IsOwnerThread())) {
        ns::NSLog("TavexAssetra: a new access token was asked for on the main thread; refused.");
        return false;
    }
    boost::unique_lock<boost::mutex> lock(mMutex);
    switch (mState) {
        case kStateTerminated:
            return false;
        case kStateRequesting:
            break;
        case kStateReady:
            // Another worker has already replaced the token this one was refused with.
            if (failedToken != mToken) return true;
            [[fallthrough]];
        case kStateFailed: {
            mState = kStateRequesting;
            auto task = std::make_shared<ProviderMainThreadTask>(mWeakSelf, force);
            if (!mDispatcher || !mDispatcher->ScheduleTask(task, thread::Dispatcher::kScheduleAsynchronous))
                mState = kStateFailed;
            break;
        }
    }
    ++mWaiting;
    mCondition.wait(lock, [this] { return mState != kStateRequesting; });
    --mWaiting;
    return mState == kStateReady;
}

int AccessTokenCoordinator::WaitingWorkersForTesting() const {
    boost::lock_guard<boost::mutex> lock(mMutex);
    return mWaiting;
}

void AccessTokenCoordinator::RequestNewTokenFromMainThread(bool force) {
    if (mProvider) {
        std::weak_ptr<AccessTokenCoordinator> weakSelf;
        {
            boost::lock_guard<boost::mutex> lock(mMutex);
            weakSelf = mWeakSelf;
        }
        bool started = false;
        try {
            started = mProvider->RequestAccessToken(
                force, [weakSelf](bool available) { AccessTokenProviderNotifier(available, weakSelf); });
        } catch (...) {
            // A provider that throws has started nothing: leaving the state "requesting" would hold every
            // waiting worker for good.
            started = false;
        }
        if (started) return;
    }
    AccessTokenNotifier(false);
}

void AccessTokenCoordinator::AccessTokenNotifier(bool available) {
    // Read before the lock: the provider is the embedding code's and may take locks of its own.
    std::string token;
    if (available && mProvider) token = GetAccessToken(mProvider);
    {
        boost::lock_guard<boost::mutex> lock(mMutex);
        if (mState != kStateTerminated) {
            if (available && mProvider) {
                mToken = std::move(token);
                mState = kStateReady;
            } else {
                mState = kStateFailed;
            }
        }
    }
    mCondition.notify_all();
}

void AccessTokenCoordinator::Terminate() {
    {
        boost::lock_guard<boost::mutex> lock(mMutex);
        mState = kStateTerminated;
    }
    mCondition.notify_all();
    // Outside the mutex: terminating flushes the dispatcher, which may be running a request of ours.
    if (mDispatcher) mDispatcher->Terminate();
}

void AccessTokenProviderNotifier(bool available, const std::weak_ptr<AccessTokenCoordinator>& coordinator) {
    if (std::shared_ptr<AccessTokenCoordinator> live = coordinator.lock()) live->AccessTokenNotifier(available);
}

}  // namespace assetra::nimbo
