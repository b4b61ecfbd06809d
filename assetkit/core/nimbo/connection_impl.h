#pragma once
// The connection: its worker queue, the dispatcher through which workers reach the main thread, the
// resource provider, and the count of outstanding tasks behind the activity notifier.

#include <atomic>
#include <memory>
#include <string>

#include "assetkit/core/nimbo/connection.h"
#include "assetkit/core/thread/dispatcher.h"
#include "assetkit/core/thread/lockable.h"

namespace assetra::nimbo {

class NetworkTask;

class ConnectionImpl : public Connection, public thread::Lockable {
public:
    ConnectionImpl(const std::string& baseUrl, const std::string& apiKey, ThreadNotifier threadBegin,
                   ThreadNotifier threadEnd);
    void Initialize(const std::shared_ptr<ConnectionImpl>& self, const char* commonArguments,
                    const std::shared_ptr<AccessTokenProvider>& tokenProvider);
    ~ConnectionImpl() override;

    std::string GetUrl() const override { return mBaseUrl; }
    std::string GetApiKey() const override { return mApiKey; }
    double GetNetworkTimeout() const override;
    void ChangeNetworkTimeout(double seconds) override;
    ActivityNotifier GetActivityChangeNotifier() const override;
    void ChangeActivityNotifier(ActivityNotifier notifier) override;
    bool GetIsActive() const override { return mActiveTaskCount.load() != 0; }
    void Terminate() override;
    bool IsLive() const override { return !mTerminated.load(); }
    std::shared_ptr<thread::Queue> GetQueue() const override;
    std::shared_ptr<ResourceProvider> GetResourceProvider() const override;
    std::string GetUserAgentString() const override;
    void ChangeUserAgentString(const std::string& userAgent) override;
    bool ScheduleTask(const std::shared_ptr<Task>& task) override;

    // For the network task. Empty after Terminate.
    std::shared_ptr<thread::Dispatcher> GetTaskDispatcher() const;
    std::shared_ptr<ResourceProviderImpl> GetResourceProviderImpl() const;
    // On the owner thread, once per task that was scheduled: the idle transition when it was the last.
    void TaskCompleted(const std::weak_ptr<NetworkTask>& task);

private:
    void Notify(const ActivityNotifier& notifier, bool active);

    std::weak_ptr<ConnectionImpl> mWeakSelf;
    std::shared_ptr<thread::Dispatcher> mTaskDispatcher;
    std::shared_ptr<ResourceProviderImpl> mResourceProvider;
    const std::string mBaseUrl;
    const std::string mApiKey;
    double mNetworkTimeout = 600.0;
    std::shared_ptr<thread::Queue> mQueue;
    std::atomic<int> mActiveTaskCount{0};
    ActivityNotifier mActivityNotifier;
    std::atomic<bool> mTerminated{false};
    const ThreadNotifier mThreadBegin;
    const ThreadNotifier mThreadEnd;
};

}  // namespace assetra::nimbo
