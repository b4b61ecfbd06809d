/*
 * Tracks one pick from Begin to HandOver or Cancel. The owner sets the expected count, records
 * each task and delivers the records that arrive; Answer then tells it when to hand over. The
 * calculator exists only between Begin and the end of the pick, which is how Progress knows
 * whether a pick is running.
 */
#include "assetkit/source/core/pick_transfers.h"

#include <algorithm>

#include "assetkit/source/core/session.h"

namespace assetra::mui {

void PickTransfers::Begin() {
    mAssets.clear();
    mRequested.clear();
    mCalculator = std::make_shared<ProgressCalculator>();
    mToTransfer = 0;
    mTransferred = 0;
}

void PickTransfers::Record(unsigned long task) {
    // A repeated id is listed once, so Cancel returns it once; the calculator below still
    // registers every call.
    if (task != 0 && std::find(mRequested.begin(), mRequested.end(), task) == mRequested.end())
        mRequested.push_back(task);
    if (mCalculator) mCalculator->RegisterTaskID(static_cast<std::uint32_t>(task));
}

bool PickTransfers::Answer(unsigned long task) {
    if (task != 0) mRequested.erase(std::remove(mRequested.begin(), mRequested.end(), task), mRequested.end());
    ++mTransferred;
    // The test is for equality, so the expected count must be right before the last answer. With 3
    // expected, only the third answer returns true.
    return mTransferred == mToTransfer;
}

std::optional<float> PickTransfers::Progress(unsigned long task, std::uint64_t current, std::uint64_t expected) {
    if (!mCalculator) return std::nullopt;
    return mCalculator->UpdateTaskProgressInfo(static_cast<std::uint32_t>(task), current, expected);
}

void PickTransfers::HandOver(const TavexAssetraCompletionHandler& handler) {
    // Nothing arrived: the host hears that nothing was picked rather than an empty success.
    if (mAssets.empty())
        Session::InvokeCompletionHandlerWithCancel(handler);
    else
        Session::InvokeCompletionHandler(handler, std::optional<TavexAssetraAssetArray>(mAssets));
    mAssets.clear();
    mRequested.clear();
    mCalculator.reset();
}

std::vector<unsigned long> PickTransfers::Cancel() {
    std::vector<unsigned long> tasks;
    // The swap hands the ids out and leaves the member list empty in one step.
    tasks.swap(mRequested);
    mAssets.clear();
    mCalculator.reset();
    mToTransfer = 0;
    mTransferred = 0;
    return tasks;
}

}  // namespace assetra::mui
