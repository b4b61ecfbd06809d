#pragma once
// What the tasks of the two web image sources share: a search that answers into the screen's collection
// (a first answer becomes it, a later one of the same search is appended), and a transfer of one photo's
// image that reports progress and answers under its task id. Answers come on the main thread and never
// for a cancelled task.

#include <functional>
#include <memory>
#include <string>

#include "assetkit/source/network/network_queue.h"
#include "assetkit/source/network/task_proxy.h"

namespace assetra::mui {

template <class Collection>
class SearchTask : public cloud::GenericNetworkTask {
public:
    using Block = std::function<void(ResultType, int page, std::shared_ptr<Collection>& target)>;

    SearchTask(std::shared_ptr<Collection>& target, std::string query, int page, Block block)
        : mTarget(target), mQuery(std::move(query)), mPage(page), mBlock(std::move(block)),
          mGeneration(target ? target->GetSearchGenerationCount() : 0) {}

    void DispatchMainThreadFinalize(bool cancelled, TavexAssetraNetworkTaskProxy*) override {
        if (cancelled) return;
        if (mResult == kResultSuccess && mCollection) {
            if (!mTarget)
                mTarget = mCollection;
            else
                mTarget->Append(*mCollection);
        }
        if (mBlock) mBlock(mResult, mPage, mTarget);
    }

protected:
    // The worker's new collection, stamped with the target's generation at the time of the request.
    void ChangeCollection(std::shared_ptr<Collection> collection) {
        mCollection = std::move(collection);
        if (mCollection) mCollection->ChangeSearchGenerationCount(mGeneration);
    }

private:
    std::shared_ptr<Collection>& mTarget;

protected:
    std::string mQuery;
    ResultType mResult = kResultOther;

private:
    int mPage;
    Block mBlock;
    int mGeneration;
    std::shared_ptr<Collection> mCollection;
};

template <class Photo>
class PhotoTransferTask : public cloud::GenericNetworkTask {
public:
    using Block = std::function<void(ResultType, unsigned long taskIdentifier, std::shared_ptr<Photo>& photo)>;
    using Progress =
        std::function<void(unsigned long taskIdentifier, unsigned long long current, unsigned long long expected)>;

    PhotoTransferTask(std::shared_ptr<Photo> photo, Block block, Progress progress)
        : mPhoto(std::move(photo)), mBlock(std::move(block)), mProgress(std::move(progress)) {}

    void DispatchMainThreadStatus(TavexAssetraNetworkTaskProxy* proxy) override {
        if (mProgress) mProgress(mTaskIdentifier, proxy->progress_current(), proxy->progress_expected());
    }

    // Queues the task with an id, which its answers carry; returns the id.
    static unsigned long Queue(cloud::NetworkQueue& queue, std::unique_ptr<PhotoTransferTask> task) {
        PhotoTransferTask* queued = task.get();
        auto proxy = queue.AddGenericTask(std::move(task), true);
        queued->mTaskIdentifier = proxy->task_id();
        return proxy->task_id();
    }

protected:
    void Answer() {
        if (mBlock) mBlock(mResult, mTaskIdentifier, mPhoto);
    }

    std::shared_ptr<Photo> mPhoto;
    Block mBlock;
    Progress mProgress;
    unsigned long mTaskIdentifier = 0;
    ResultType mResult = kResultOther;
};

}  // namespace assetra::mui
