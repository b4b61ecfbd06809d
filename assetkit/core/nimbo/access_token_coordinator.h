#pragma once
// Keeps a connection's current token and renews it for worker threads. A worker whose token the
// service refused waits while the main thread asks the provider for a new one; every worker that needs
// one meanwhile waits on that same request, and a worker whose refused token is already stale retries
// at once with the newer one.

#include <memory>
#include <string>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "assetkit/core/nimbo/access_token_provider.h"
#include "assetkit/core/thread/dispatcher.h"

namespace assetra::nimbo {

class AccessTokenCoordinator {
public:
    enum State : int {
        kStateReady = 0,       // the cached token is current
        kStateRequesting = 1,  // a main-thread request is pending
        kStateFailed = 2,      // the last request failed or could not be started
        kStateTerminated = 3,  // final
    };

    // Raises "Require failure" without a provider. Reads the provider's token once.
    static std::shared_ptr<AccessTokenCoordinator> Create(const std::shared_ptr<AccessTokenProvider>& provider,
                                                          const std::shared_ptr<thread::Dispatcher>& dispatcher);

    std::string GetToken() const;

    // Worker threads only: blocks until a token newer than `failedToken` is cached (true) or none can be
    // had (false). On the dispatcher's thread it answers false at once: waiting there would stop the
    // very loop that has to run the request.
    bool RequestNewTokenFromWorkerThread(const std::string& failedToken, bool force);
    // The main-thread step of a request; run by the task a worker schedules.
    void RequestNewTokenFromMainThread(bool force);
    // The provider's answer.
    void AccessTokenNotifier(bool available);
    // Final: waiting workers are released with false, later requests refused, and the dispatcher (with
    // any request still queued on it) terminated.
    void Terminate();

    // How many workers wait on the pending request now.
    int WaitingWorkersForTesting() const;

    AccessTokenCoordinator(const AccessTokenCoordinator&) = delete;
    AccessTokenCoordinator& operator=(const AccessTokenCoordinator&) = delete;

private:
    AccessTokenCoordinator(const std::shared_ptr<AccessTokenProvider>& provider,
                           const std::shared_ptr<thread::Dispatcher>& dispatcher);
    void Initialize(const std::shared_ptr<AccessTokenCoordinator>& self);

    const std::shared_ptr<thread::Dispatcher> mDispatcher;
    const std::shared_ptr<AccessTokenProvider> mProvider;
    std::weak_ptr<AccessTokenCoordinator> mWeakSelf;
    State mState = kStateReady;
    std::string mToken;
    int mWaiting = 0;
    mutable boost::mutex mMutex;
    boost::condition_variable mCondition;
};

// How the provider's answer reaches a coordinator: nothing happens when the coordinator is gone.
void AccessTokenProviderNotifier(bool available, const std::weak_ptr<AccessTokenCoordinator>& coordinator);

}  // namespace assetra::nimbo
