#pragma once
// A network task whose worker-thread request a test writes, counting what happens to it; the main run
// loop is woken whenever its worker step or its finalisation is over.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "assetkit/core/nimbo/network_task.h"
#include "assetkit/core/nimbo/resource_provider.h"
#include "platform/foundation/run_loop.h"

namespace nimbo_test {

using assetra::nimbo::NetworkTask;
using assetra::nimbo::ResourceProvider;
using assetra::nimbo::Result;
using assetra::nimbo::TransferProgressInfo;

class ScriptedNetworkTask : public NetworkTask {
public:
    using Body = std::function<Result(ScriptedNetworkTask& task, ResourceProvider& provider)>;
    using Completion = std::function<void(const std::shared_ptr<assetra::nimbo::Task>& task)>;

    static std::shared_ptr<ScriptedNetworkTask> Make(Body body, ProgressNotifier progress = nullptr,
                                                     Completion completion = nullptr) {
        auto task = std::make_shared<ScriptedNetworkTask>(std::move(body), std::move(progress), std::move(completion));
        task->ChangeWeakSelf(task);
        return task;
    }

    ScriptedNetworkTask(Body body, ProgressNotifier progress, Completion completion)
        : NetworkTask(kPriorityNormal, 600, std::move(progress)), mBody(std::move(body)), mCompletion(std::move(completion)) {}

    Result Perform(ResourceProvider& provider) override {
        mPerforms.fetch_add(1);
        return mBody ? mBody(*this, provider) : assetra::nimbo::kResultSuccess;
    }

    // Over once the result is stored.
    void TaskPerformOnWorkerThread() override {
        NetworkTask::TaskPerformOnWorkerThread();
        mPerformed.store(true);
        ns::RunLoop::main().wakeUp();
    }

    // The host's callback runs only while the connection may tell the host anything.
    void MainThreadFinalize() override {
        mFinalisations.fetch_add(1);
        if (mCompletion && MayInvokeHostNotifiers()) mCompletion(GetTaskPtr());
        mCompletion = nullptr;
        ns::RunLoop::main().wakeUp();
    }

    const char* TaskIdentifier() const override { return "Scripted"; }

    int Performs() const { return mPerforms.load(); }
    bool Performed() const { return mPerformed.load(); }
    int Finalisations() const { return mFinalisations.load(); }

private:
    Body mBody;
    Completion mCompletion;
    std::atomic<int> mPerforms{0};
    std::atomic<bool> mPerformed{false};
    std::atomic<int> mFinalisations{0};
};

}  // namespace nimbo_test
