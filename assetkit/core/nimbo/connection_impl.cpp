/*
 * Ties a worker queue, a main-thread dispatcher and a resource provider into one connection and
 * counts its outstanding tasks. Create constructs the object, then Initialize adds what needs a
 * shared pointer to it. ScheduleTask queues and counts a task, TaskCompleted uncounts it, and the
 * steps from zero to one and from one to zero reach the host through Notify. The object's lock
 * guards the pointers, the timeout and the notifier; the host's notifier is called only after it
 * is released.
 */
#include "assetkit/core/nimbo/connection_impl.h"

#include <algorithm>

#include "assetkit/core/nimbo/network_task.h"

namespace assetra::nimbo {

namespace {

constexpr double kShortestTimeout = 0.1;
constexpr double kLongestTimeout = 604800.0;  // seven days

}  // namespace

std::shared_ptr<Connection> Connection::Create(const std::shared_ptr<AccessTokenProvider>& tokenProvider,
                                               const std::string& baseUrl, const std::string& apiKey,
                                               const char* commonArguments, ThreadNotifier threadBegin,
                                               ThreadNotifier threadEnd) {
    auto connection = std::make_shared<ConnectionImpl>(baseUrl, apiKey, threadBegin, threadEnd);
    // If this raises, the only reference unwinds and the destructor terminates the dispatcher and
    // queue already made.
    connection->Initialize(connection, commonArguments, tokenProvider);
    return connection;
}

ConnectionImpl::ConnectionImpl(const std::string& baseUrl, const std::string& apiKey, ThreadNotifier threadBegin,
                               ThreadNotifier threadEnd)
    : mTaskDispatcher(thread::Dispatcher::Create()),
      mBaseUrl(baseUrl),
      mApiKey(apiKey),
      mQueue(thread::Queue::Create(threadBegin, threadEnd)),
      mThreadBegin(threadBegin),
      mThreadEnd(threadEnd) {}

void ConnectionImpl::Initialize(const std::shared_ptr<ConnectionImpl>& self, const char* commonArguments,
                                const std::shared_ptr<AccessTokenProvider>& tokenProvider) {
    std::shared_ptr<thread::Dispatcher> dispatcher;
    {
        thread::LockGuard<ConnectionImpl> guard(*this);
        mWeakSelf = self;
        dispatcher = mTaskDispatcher;
    }
    // Built without the lock held, which is retaken only to store the result. A null argument
    // string becomes an empty one, since std::string cannot be built from null.
    auto provider = std::make_shared<ResourceProviderImpl>(dispatcher, tokenProvider, mBaseUrl, mApiKey,
                                                           commonArguments ? commonArguments : "", mThreadBegin,
                                                           mThreadEnd);
    thread::LockGuard<ConnectionImpl> guard(*this);
    mResourceProvider = std::move(provider);
}

ConnectionImpl::~ConnectionImpl() {
    // An exception leaving a destructor would end the process. After an explicit Terminate this
    // second call finds only empty pointers and does nothing more.
    try {
        Terminate();
    } catch (...) {
    }
}

double ConnectionImpl::GetNetworkTimeout() const {
    thread::LockGuard<ConnectionImpl> guard(*this);
    return mNetworkTimeout;
}

void ConnectionImpl::ChangeNetworkTimeout(double seconds) {
    // Not a number is no time at all: the shortest.
    const double clamped = seconds >= kShortestTimeout ? std::min(seconds, kLongestTimeout) : kShortestTimeout;
    thread::LockGuard<ConnectionImpl> guard(*this);
    mNetworkTimeout = clamped;
}

Connection::ActivityNotifier ConnectionImpl::GetActivityChangeNotifier() const {
    thread::LockGuard<ConnectionImpl> guard(*this);
    return mActivityNotifier;
}

void ConnectionImpl::ChangeActivityNotifier(ActivityNotifier notifier) {
    // Declared before the guard, so it is destroyed after the unlock: the old notifier's captures,
    // which are the host's objects, are never released under the lock.
    ActivityNotifier replaced = std::move(notifier);
    thread::LockGuard<ConnectionImpl> guard(*this);
    std::swap(mActivityNotifier, replaced);
}

std::shared_ptr<thread::Queue> ConnectionImpl::GetQueue() const {
    thread::LockGuard<ConnectionImpl> guard(*this);
    return mQueue;
}

std::shared_ptr<ResourceProvider> ConnectionImpl::GetResourceProvider() const { return GetResourceProviderImpl(); }

std::shared_ptr<ResourceProviderImpl> ConnectionImpl::GetResourceProviderImpl() const {
    thread::LockGuard<ConnectionImpl> guard(*this);
    return mResourceProvider;
}

std::shared_ptr<thread::Dispatcher> ConnectionImpl::GetTaskDispatcher() const {
    thread::LockGuard<ConnectionImpl> guard(*this);
    return mTaskDispatcher;
}

std::string ConnectionImpl::GetUserAgentString() const {
    thread::LockGuard<ConnectionImpl> guard(*this);
    return mResourceProvider ? mResourceProvider->GetUserAgentString() : std::string();
}

void ConnectionImpl::ChangeUserAgentString(const std::string& userAgent) {
    thread::LockGuard<ConnectionImpl> guard(*this);
    if (mResourceProvider) mResourceProvider->ChangeUserAgentString(userAgent);
}

bool ConnectionImpl::ScheduleTask(const std::shared_ptr<Task>& task) {
    std::shared_ptr<NetworkTask> networkTask = std::dynamic_pointer_cast<NetworkTask>(task);
    bool becameActive = false;
    ActivityNotifier notifier;
    {
        thread::LockGuard<ConnectionImpl> guard(*this);
        if (!IsLive() || !networkTask || !mQueue) return false;
        // Queued and counted under one lock: a worker may finish the task at once, but
        // TaskCompleted needs the same lock, so it cannot subtract before the task is added.
        // fetch_add returns the old count, so with two tasks only the first, which sees 0, reports
        // active.
        mQueue->Schedule(std::static_pointer_cast<thread::Queue::Task>(networkTask));
        becameActive = mActiveTaskCount.fetch_add(1) == 0;
        notifier = mActivityNotifier;
    }
    if (becameActive) Notify(notifier, true);
    return true;
}

void ConnectionImpl::TaskCompleted(const std::weak_ptr<NetworkTask>& /*task*/) {
    if (!IsLive()) return;
    bool becameIdle = false;
    ActivityNotifier notifier;
    {
        thread::LockGuard<ConnectionImpl> guard(*this);
        becameIdle = mActiveTaskCount.fetch_sub(1) == 1;
        notifier = mActivityNotifier;
    }
    if (becameIdle) Notify(notifier, false);
}

void ConnectionImpl::Notify(const ActivityNotifier& notifier, bool active) {
    if (!notifier) return;
    std::shared_ptr<ConnectionImpl> self;
    {
        thread::LockGuard<ConnectionImpl> guard(*this);
        // The strong reference keeps the connection alive while the host's code runs.
        self = mWeakSelf.lock();
    }
    // The host's code: whatever it throws stays here.
    try {
        notifier(self, active);
    } catch (...) {
    }
}

void ConnectionImpl::Terminate() {
    // Set first, so new tasks are refused and late completions go unreported while the parts shut
    // down. The pointers are moved out under the lock but terminated outside it, so a task still
    // running can use the getters meanwhile.
    mTerminated.store(true);
    std::shared_ptr<thread::Queue> queue;
    std::shared_ptr<ResourceProviderImpl> provider;
    std::shared_ptr<thread::Dispatcher> dispatcher;
    {
        thread::LockGuard<ConnectionImpl> guard(*this);
        queue = std::move(mQueue);
        provider = std::move(mResourceProvider);
        dispatcher = std::move(mTaskDispatcher);
    }
    if (dispatcher) dispatcher->Terminate();
    if (queue) queue->Terminate();
    if (provider) provider->Terminate();
}

}  // namespace assetra::nimbo
