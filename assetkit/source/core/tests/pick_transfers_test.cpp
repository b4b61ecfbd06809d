/*
 * Follows the bookkeeping of one pick that waits for several transfers. A pick begins, learns how
 * many answers to expect, records its task numbers, and then takes assets through Deliver and
 * endings through Answer. The answer that completes the count returns true, and HandOver then
 * passes on what arrived and empties the list. Cancel ends the same sequence early.
 */
#include "assetkit/source/core/pick_transfers.h"

#include <gtest/gtest.h>

#include "assetkit/source/core/tavex_assetra_mui_asset_instance.h"

namespace pick_transfers_tests {

using assetra::mui::PickTransfers;

// The handler captures this, so a Heard must stay in place for as long as its handler may be
// called.
struct Heard {
    std::vector<std::pair<AssetraResult, std::optional<TavexAssetraAssetArray>>> calls;
    TavexAssetraCompletionHandler handler() {
        return [this](AssetraResult r, const std::optional<TavexAssetraAssetArray>& a) { calls.push_back({r, a}); };
    }
};

TEST(PickTransfersTest, ThePickEndsWithItsLastExpectedAnswerAndHandsOverWhatArrived) {
    PickTransfers pick;
    pick.Begin();
    pick.SetExpected(2);
    pick.Record(7);
    pick.Record(8);
    EXPECT_EQ(pick.requestedAssetsList(), (std::vector<unsigned long>{7, 8}));
    pick.Deliver(TavexAssetraMUIAssetInstance::assetWithURL("/x"));
    EXPECT_FALSE(pick.Answer(7));
    // No asset was delivered for task 8, yet its answer completes the count of 2; waiting for two
    // assets would leave the pick open.
    EXPECT_TRUE(pick.Answer(8)) << "a failed answer counts too";
    EXPECT_TRUE(pick.requestedAssetsList().empty());
    Heard heard;
    pick.HandOver(heard.handler());
    ASSERT_EQ(heard.calls.size(), 1u);
    EXPECT_EQ(heard.calls[0].first, AssetraResultSuccess);
    ASSERT_TRUE(heard.calls[0].second);
    EXPECT_EQ(heard.calls[0].second->size(), 1u);
    EXPECT_TRUE(pick.assetList().empty());
}

TEST(PickTransfersTest, NothingArrivedReadsAsNothingPicked) {
    PickTransfers pick;
    pick.Begin();
    pick.SetExpected(1);
    pick.Record(3);
    EXPECT_TRUE(pick.Answer(3));
    Heard heard;
    pick.HandOver(heard.handler());
    ASSERT_EQ(heard.calls.size(), 1u);
    // The pick ran to its end, but with no asset the handler hears a cancel and no array, not a
    // success with an empty one.
    EXPECT_EQ(heard.calls[0].first, AssetraResultCancelled);
    EXPECT_FALSE(heard.calls[0].second.has_value());
}

TEST(PickTransfersTest, CancelReturnsTheOutstandingTasksAndForgetsEverything) {
    PickTransfers pick;
    EXPECT_FALSE(pick.Progress(1, 1, 2)) << "no progress outside a pick";
    pick.Begin();
    pick.SetExpected(3);
    pick.Record(1);
    pick.Record(2);
    // Task number 0 is not kept as outstanding: Cancel below returns just 2, since 1 has been
    // answered.
    pick.Record(0);
    pick.Deliver(TavexAssetraMUIAssetInstance::assetWithURL("/x"));
    pick.Answer(1);
    ASSERT_TRUE(pick.Progress(2, 1, 4));
    EXPECT_EQ(pick.Cancel(), (std::vector<unsigned long>{2}));
    EXPECT_TRUE(pick.assetList().empty());
    EXPECT_FALSE(pick.progressCalculator());
    EXPECT_EQ(pick.assetsToTransferCount(), 0u);
    EXPECT_EQ(pick.transferredAssetsCount(), 0u);
    EXPECT_FALSE(pick.Progress(2, 2, 4));
}

TEST(PickTransfersTest, PagesReplaceTheirAssetInTheCount) {
    PickTransfers pick;
    pick.Begin();
    pick.SetExpected(2);
    // One asset gives way to its pages: the count of 2 drops to 1, and three pages raise it to 4.
    pick.LowerExpected();
    for (unsigned long task : {4ul, 5ul, 6ul}) {
        pick.Record(task);
        pick.RaiseExpected();
    }
    EXPECT_EQ(pick.assetsToTransferCount(), 4u);
    pick.Record(9);
    int done = 0;
    // The answers come in another order than the records, and exactly one of the four may report
    // the end.
    for (unsigned long task : {4ul, 9ul, 5ul, 6ul}) done += pick.Answer(task) ? 1 : 0;
    EXPECT_EQ(done, 1);
    EXPECT_EQ(pick.transferredAssetsCount(), 4u);
}

}  // namespace pick_transfers_tests
