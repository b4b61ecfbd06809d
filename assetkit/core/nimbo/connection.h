#pragma once
// The client's link to the cloud storage service: made on the main thread with the service's base URL,
// its API key and a token source; it runs the host's asynchronous tasks on its own worker queue and tells
// the host when it becomes active and idle.

#include <functional>
#include <memory>
#include <string>

#include "assetkit/core/nimbo/access_token_provider.h"
#include "assetkit/core/nimbo/resource_provider.h"
#include "assetkit/core/thread/queue.h"

namespace assetra::nimbo {

class Task;

class Connection {
public:
    // True when the first outstanding task was scheduled, false when the last one completed.
    using ActivityNotifier = std::function<void(const std::shared_ptr<Connection>& connection, bool active)>;
    using ThreadNotifier = thread::Queue::ThreadNotifier;

    // On the main thread, which becomes the owner of every hand-over. `commonArguments` may be null.
    // Raises "Require failure" without a token provider.
    static std::shared_ptr<Connection> Create(const std::shared_ptr<AccessTokenProvider>& tokenProvider,
                                              const std::string& baseUrl, const std::string& apiKey,
                                              const char* commonArguments, ThreadNotifier threadBegin,
                                              ThreadNotifier threadEnd);

    virtual ~Connection() = default;
    virtual std::string GetUrl() const = 0;
    virtual std::string GetApiKey() const = 0;
    virtual double GetNetworkTimeout() const = 0;
    // Clamped to 0.1 .. 604800 seconds.
    virtual void ChangeNetworkTimeout(double seconds) = 0;
    virtual ActivityNotifier GetActivityChangeNotifier() const = 0;
    virtual void ChangeActivityNotifier(ActivityNotifier notifier) = 0;
    virtual bool GetIsActive() const = 0;
    // Final: queued tasks are dropped, token waits fail, and the host hears nothing more.
    virtual void Terminate() = 0;
    virtual bool IsLive() const = 0;
    // Empty after Terminate.
    virtual std::shared_ptr<thread::Queue> GetQueue() const = 0;
    virtual std::shared_ptr<ResourceProvider> GetResourceProvider() const = 0;
    // Empty after Terminate.
    virtual std::string GetUserAgentString() const = 0;
    virtual void ChangeUserAgentString(const std::string& userAgent) = 0;
    // False for an empty task, one of another kind than the client's network tasks, or after Terminate.
    virtual bool ScheduleTask(const std::shared_ptr<Task>& task) = 0;
};

}  // namespace assetra::nimbo
