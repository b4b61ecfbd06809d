#pragma once
// The bookkeeping of one pick's transfers, shared by every source that downloads what the user picked:
// the records that arrived, the outstanding task ids, how many transfers are expected and how many have
// answered, and the progress over them. A pick ends when every expected transfer has answered, or when it
// is cancelled; either way nothing of it is left for the next pick.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "assetkit/source/core/progress_calculator.h"
#include "assetkit/source/core/tavex_assetra_options.h"

namespace assetra::mui {

class PickTransfers {
public:
    // A pick begins: no records, no tasks, no counts, a new progress calculator.
    void Begin();
    void SetExpected(std::size_t count) { mToTransfer = count; }
    void RaiseExpected() { ++mToTransfer; }
    void LowerExpected() {
        if (mToTransfer > 0) --mToTransfer;
    }
    // One transfer's task: answered later, cancelled with the pick. A task id of 0 is only counted by the
    // progress calculator.
    void Record(unsigned long task);
    void Deliver(TavexAssetraAssetPtr asset) { mAssets.push_back(std::move(asset)); }
    // One transfer answered, whatever its result: true when it was the last one expected.
    bool Answer(unsigned long task);
    // The overall fraction after this transfer's counts; none outside a pick.
    std::optional<float> Progress(unsigned long task, std::uint64_t current, std::uint64_t expected);
    // Every transfer answered: the caller gets the records, or hears that nothing was picked when none
    // arrived. The records are then forgotten.
    void HandOver(const TavexAssetraCompletionHandler& handler);
    // The pick stops: the returned tasks are to be cancelled; records, counts and progress are dropped.
    std::vector<unsigned long> Cancel();

    const TavexAssetraAssetArray& assetList() const { return mAssets; }
    const std::vector<unsigned long>& requestedAssetsList() const { return mRequested; }
    const std::shared_ptr<ProgressCalculator>& progressCalculator() const { return mCalculator; }
    std::size_t assetsToTransferCount() const { return mToTransfer; }
    std::size_t transferredAssetsCount() const { return mTransferred; }

private:
    TavexAssetraAssetArray mAssets;
    std::vector<unsigned long> mRequested;
    std::shared_ptr<ProgressCalculator> mCalculator;
    std::size_t mToTransfer = 0;
    std::size_t mTransferred = 0;
};

}  // namespace assetra::mui
