#pragma once
// The base of every asynchronous cloud-storage request: scheduled on one connection, it performs one
// blocking request on a worker of the connection's queue and then finishes, exactly once, on the main
// thread, whether the worker's hand-over or a cancellation gets there first. Progress goes to the main
// thread one hand-over at a time.

#include <functional>
#include <memory>

#include "assetkit/core/network/http_request.h"
#include "assetkit/core/nimbo/task.h"
#include "assetkit/core/thread/atomic_shared_ptr.h"
#include "assetkit/core/thread/queue.h"

namespace assetra::nimbo {

class Connection;
class ConnectionImpl;
class ResourceProvider;

class NetworkTask : public Task,
                    public thread::Queue::Task,
                    public TaskProxy,
                    public network::HttpRequestObserver {
public:
    using ProgressNotifier =
        std::function<void(const std::shared_ptr<nimbo::Task>& task, const TransferProgressInfo& progress)>;

    // A negative time-out is stored as 0. The notifier may be empty.
    NetworkTask(Priority priority, double networkTimeout, ProgressNotifier progressNotifier);

    // Right after the task is wrapped: raises "Require failure" unless `self` holds this task.
    void ChangeWeakSelf(const std::shared_ptr<NetworkTask>& self);
    // False for an empty connection or one of another kind, or while the task has a connection that still
    // exists: a task runs on one connection only.
    bool ScheduleTask(const std::shared_ptr<Connection>& connection);
    bool ScheduleTask(const std::shared_ptr<ConnectionImpl>& connection);
    std::shared_ptr<nimbo::Task> GetTaskPtr() const;
    // The connection still exists and is live.
    bool MayInvokeHostNotifiers() const;
    double GetNetworkTimeout() const { return mNetworkTimeout; }

    // Task.
    Result GetResult() const override { return mResult.load(); }
    int GetHTTPStatus() const override { return mHTTPStatus.load(); }
    std::shared_ptr<const network::HeaderMap> GetResponseHeaders() const override;
    Priority GetPriority() const override { return mPriority.load(); }
    void ChangePriority(Priority priority) override;
    void Cancel() override;
    bool IsCancelled() const override { return TaskIsCancelled(); }
    // Ten zeros: no clock marks them.
    Timestamps GetTimestamps() const override;

    // Queue::Task.
    void TaskPerformOnWorkerThread() override;
    void TaskPerformOnOwnerThread() override;

    // TaskProxy.
    void ChangeResponseHeaders(const network::HeaderMap& headers) override;
    void ChangeHTTPStatus(int status) override { mHTTPStatus.store(status); }
    void ChangeHttpRequest(const std::shared_ptr<network::HttpRequest>& request) override;
    void ResetHttpRequest() override { ChangeHttpRequest(nullptr); }

    // HttpRequestObserver.
    void OnRequestBegin(const std::shared_ptr<network::HttpRequest>& request) override;
    void OnRequestEnd(const std::shared_ptr<network::HttpRequest>& request, double time) override;
    void OnResponseReceived(const std::shared_ptr<network::HttpRequest>& request,
                            const std::shared_ptr<const network::HttpResponse>& response, double time) override;
    void OnDataReceived(const std::shared_ptr<network::HttpRequest>& request, const ProgressInfo& progress,
                        double time) override;
    void OnDataSent(const std::shared_ptr<network::HttpRequest>& request, const ProgressInfo& progress,
                    double time) override;

    // The one blocking request, on a worker, with this task as its proxy (and observer for transfers).
    virtual Result Perform(ResourceProvider& provider) = 0;
    virtual void CancelOperation() {}
    // On the main thread, once: hands the outputs to the host while MayInvokeHostNotifiers.
    virtual void MainThreadFinalize() = 0;

    // Main thread: the hand-over of the latest progress.
    void InvokeProgressNotifierFromMainThread();

private:
    void ChangeResult(Result result);
    void InvokeProgressNotifier(std::uint64_t transferred, std::uint64_t expected);
    std::shared_ptr<ConnectionImpl> LiveConnection() const;

    std::atomic<Priority> mPriority;
    const double mNetworkTimeout;
    std::atomic<Result> mResult{kResultNotFinished};
    std::shared_ptr<const network::HeaderMap> mResponseHeaders;
    std::atomic<int> mHTTPStatus{0};
    std::weak_ptr<NetworkTask> mWeakSelf;
    thread::atomic_shared_ptr_base<std::weak_ptr<ConnectionImpl>> mConnection;
    bool mFinalised = false;  // owner thread only
    ProgressNotifier mProgressNotifier;
    bool mProgressPending = false;
    TransferProgressInfo mProgress;
    std::shared_ptr<network::HttpRequest> mCurrentRequest;
    const Timestamps mTimestamps{};
};

}  // namespace assetra::nimbo
