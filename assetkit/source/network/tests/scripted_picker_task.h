#pragma once
// A picker network task whose worker step (and, if wanted, part of its end) is a function, and which writes
// down, in a journal the test keeps, what happened to it and on which thread.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "assetkit/source/network/network_task.h"
#include "assetkit/source/network/task_proxy.h"
#include "platform/foundation/run_loop.h"

struct PickerTaskJournal {
    std::atomic<int> performs{0};
    std::atomic<int> finalizes{0};
    std::atomic<bool> finalizeCancelled{false};
    std::atomic<int> finalizeResult{-1};
    std::atomic<bool> finalizedOnMain{false};
    std::atomic<bool> deleted{false};
    std::atomic<bool> deletedOnMain{false};
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> statuses;  // (current, expected), main thread
};

class ScriptedPickerTask : public assetra::mui::cloud::GenericNetworkTask {
public:
    using Perform = std::function<ResultType(TavexAssetraNetworkTaskProxy*)>;

    ScriptedPickerTask(std::shared_ptr<PickerTaskJournal> journal, Perform perform)
        : mJournal(std::move(journal)), mPerform(std::move(perform)) {}
    ~ScriptedPickerTask() override {
        mJournal->deletedOnMain = ns::RunLoop::isMainThread();
        mJournal->deleted = true;
    }

    ResultType DispatchPerform(TavexAssetraNetworkTaskProxy* proxy) override {
        ++mJournal->performs;
        return mPerform ? mPerform(proxy) : kResultSuccess;
    }
    void DispatchMainThreadStatus(TavexAssetraNetworkTaskProxy* proxy) override {
        std::lock_guard lock(mJournal->mutex);
        mJournal->statuses.emplace_back(proxy->progress_current(), proxy->progress_expected());
    }
    void DispatchMainThreadFinalize(bool cancelled, TavexAssetraNetworkTaskProxy* proxy) override {
        mJournal->finalizeCancelled = cancelled;
        mJournal->finalizeResult = proxy->result_type();
        mJournal->finalizedOnMain = ns::RunLoop::isMainThread();
        ++mJournal->finalizes;
        if (onEnd) onEnd();
    }

    // What the task's end does besides writing it down (a screen's answer handler).
    std::function<void()> onEnd;

private:
    std::shared_ptr<PickerTaskJournal> mJournal;
    Perform mPerform;
};
