/*
 * Checks how a scrolling grid turns its visible range into prioritised thumbnail requests. The
 * request list and RequestHelper are driven directly first; then a grid in a headless window is
 * laid out and scrolled between a recording delegate and a recording data source. Items in view
 * are asked for at priority 4 and the margin around them at -4. The range is worked out during
 * layout, so a test sets the count, metrics or offset, forces a layout and then reads the
 * delegate's lists and the grid's outstanding requests.
 */
#include "assetkit/source/views/tavex_assetra_async_grid_view.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "assetkit/source/views/tests/recording_grid_source.h"
#include "platform/host/headless_host.h"

namespace {

using assetra::mui::AssetRequest;

// Loads every item asked for, naming the request by the item's index + 1000, and records the calls.
class RecordingAsyncDelegate : public TavexAssetraMuiAsyncDataView {
public:
    std::set<int> loaded;  // items whose thumbnail needs no request
    std::vector<std::pair<int, int>> created;  // index, priority
    std::map<std::uint32_t, int> priority;     // the latest priority of each token
    std::vector<std::uint32_t> cancelled;

    std::uint32_t CreateRequestIfNeededWithPriority(int index, int p) override {
        // 0 means that no request was made, and such an item is left out of created. A real token
        // is index + 1000, so item 0 gets 1000 and cannot be mistaken for that answer.
        if (loaded.count(index)) return 0;
        created.emplace_back(index, p);
        return static_cast<std::uint32_t>(index + 1000);
    }
    void ChangePriorityPriority(std::uint32_t token, int p) override { priority[token] = p; }
    void CancelRequest(std::uint32_t token) override {
        cancelled.push_back(token);
        priority.erase(token);
    }
    std::vector<int> createdAt(int p) const {
        std::vector<int> out;
        for (auto [index, q] : created)
            if (q == p) out.push_back(index);
        return out;
    }
    // Clears the two call lists between the phases of a test. The loaded set and the priorities
    // stay, so a priority read afterwards may date from an earlier pass.
    void forget() {
        created.clear();
        cancelled.clear();
    }
};

// A delegate that has none of the request methods.
class SilentAsyncDelegate : public TavexAssetraMuiAsyncDataView {};

std::vector<int> span(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

std::vector<int> indexes(const assetra::mui::AssetRequestHandler& handler) {
    std::vector<int> out;
    for (const auto& r : handler.GetRequestList()) out.push_back(r.index);
    return out;
}

TEST(AssetRequestHandler, KeepsOrderAndIgnoresTheEmptyToken) {
    assetra::mui::AssetRequestHandler handler;
    handler.AddRequest(3, 30);
    handler.AddRequest(4, 0);
    handler.AddRequest(5, 50);
    handler.AddRequest(6, 60);
    // RemoveRequest goes by item index and RemoveTask by token; 99 and 42 match nothing and must
    // leave the list as it is.
    handler.RemoveRequest(5);
    handler.RemoveTask(99);
    handler.RemoveRequest(42);
    EXPECT_EQ(handler.GetRequestList(), (std::vector<AssetRequest>{{3, 30}, {6, 60}}));
    handler.RemoveTask(30);
    EXPECT_EQ(handler.GetRequestList(), (std::vector<AssetRequest>{{6, 60}}));
    handler.Reset();
    EXPECT_TRUE(handler.GetRequestList().empty());
}

TEST(RequestHelper, CreatesReprioritisesAndCancels) {
    RecordingAsyncDelegate d;
    assetra::mui::AssetRequestHandler handler;
    // After the handler come the item count, the start of the range, the first and last item in
    // view and the end of the range. Here 2..12 is wanted and 5..8 is in view, so 5..8 is created
    // first and 2..4 and 9..12 follow.
    assetra::mui::RequestHelper(d, handler, 30, 2, 5, 8, 12);
    EXPECT_EQ(d.createdAt(4), span(5, 8));
    EXPECT_EQ(d.createdAt(-4), (std::vector<int>{2, 3, 4, 9, 10, 11, 12}));
    EXPECT_EQ(indexes(handler), (std::vector<int>{5, 6, 7, 8, 2, 3, 4, 9, 10, 11, 12}));
    // The recorder fills this map only in ChangePriorityPriority, so a request made in this very
    // pass has its priority announced through that call as well.
    EXPECT_EQ(d.priority[1005], 4);
    EXPECT_EQ(d.priority[1012], -4);

    // The view moves on: what stays in range changes priority, the rest is cancelled, the new part created.
    d.forget();
    assetra::mui::RequestHelper(d, handler, 30, 7, 10, 12, 16);
    // Cancelling follows the order of the list, which began 5, 6, 7, 8, 2, 3, 4; that is why 1005
    // and 1006 come before 1002.
    EXPECT_EQ(d.cancelled, (std::vector<std::uint32_t>{1005, 1006, 1002, 1003, 1004}));
    EXPECT_EQ(d.createdAt(4), std::vector<int>{});
    EXPECT_EQ(d.createdAt(-4), (std::vector<int>{13, 14, 15, 16}));
    EXPECT_EQ(d.priority[1010], 4);
    EXPECT_EQ(d.priority[1007], -4);
    EXPECT_EQ(d.priority[1008], -4);

    // Nothing past the item count; an empty range asks nothing.
    d.forget();
    handler.Reset();
    // With 3 items the visible part 0..5 is cut down to 0..2, and the margin 6..9 lies wholly past
    // the end.
    assetra::mui::RequestHelper(d, handler, 3, 0, 0, 5, 9);
    EXPECT_EQ(d.createdAt(4), span(0, 2));
    EXPECT_TRUE(d.createdAt(-4).empty());
}

// A grid of 4 columns of 80-point tiles on a 100-point pitch, 300 points high: three rows in view.
class AsyncGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = host_.makeWindow(cg::Rect(0, 0, 400, 300));
        grid_ = TavexAssetraAsyncGridView::make(cg::Rect(0, 0, 400, 300));
        window_->addSubview(grid_);
        source_ = std::make_shared<RecordingGridSource>();
        grid_->setDataSource(source_);
        delegate_ = std::make_shared<RecordingAsyncDelegate>();
        grid_->setAsync_delegate(delegate_);
    }
    void load(int count) {
        source_->count = count;
        // The count is set before the metrics and the layout, since the layout is what asks for
        // the range.
        grid_->setGridMetrics(pitchedColumns(4));
        grid_->layoutIfNeeded();
    }
    // Rows first..first+2 fully in view.
    void showRowsFrom(int first) {
        grid_->setContentOffset({0, first * 100.0 + 5});
        grid_->layoutIfNeeded();
    }

    host::HeadlessHost host_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TavexAssetraAsyncGridView> grid_;
    std::shared_ptr<RecordingGridSource> source_;
    std::shared_ptr<RecordingAsyncDelegate> delegate_;
};

TEST_F(AsyncGridTest, FirstRangeLoadsTheVisibleItemsAndFourRowsAhead) {
    load(100);
    EXPECT_EQ(grid_->last_visible_start(), 0);
    EXPECT_EQ(grid_->last_visible_end(), 11);
    EXPECT_EQ(delegate_->createdAt(4), span(0, 11));
    EXPECT_EQ(delegate_->createdAt(-4), span(12, 27));
    EXPECT_TRUE(delegate_->cancelled.empty());
    // The data source still hears the range.
    EXPECT_EQ(source_->visibleRanges.back(), (std::vector<int>{0, 3, 0, 2}));
}

TEST_F(AsyncGridTest, ScrollingBackKeepsTwoRowsBelowAndFetchesFourAbove) {
    load(100);
    showRowsFrom(10);  // items 40..51, range 32..67
    ASSERT_EQ(grid_->last_visible_start(), 40);
    ASSERT_EQ(grid_->last_visible_end(), 51);
    delegate_->forget();
    showRowsFrom(9);
    const int start = grid_->last_visible_start(), end = grid_->last_visible_end();
    EXPECT_EQ(start, 36);
    // Going back: four rows above the view, two below.
    std::set<int> expected;
    for (int i = start - 16; i <= end + 8; ++i) expected.insert(i);
    // Compared as sets, because the list keeps the order of asking and not that of the items.
    std::set<int> outstanding;
    for (const auto& r : grid_->request_handler().GetRequestList()) outstanding.insert(r.index);
    EXPECT_EQ(outstanding, expected);
    // The range now starts at 36 - 16 = 20. Items from 32 on were outstanding already from the
    // earlier range, so just 20..31 is new.
    EXPECT_EQ(delegate_->createdAt(-4), span(start - 16, 31));
    for (std::uint32_t token : delegate_->cancelled) EXPECT_GT(int(token) - 1000, end + 8);
    EXPECT_FALSE(delegate_->cancelled.empty());
    for (int i = start; i <= end; ++i) EXPECT_EQ(delegate_->priority[1000 + i], 4) << i;
    for (int i = end + 1; i <= end + 8; ++i) EXPECT_EQ(delegate_->priority[1000 + i], -4) << i;
}

TEST_F(AsyncGridTest, CompletedItemIsAskedAgainOnTheNextPass) {
    load(20);
    // Completion takes the request off the list, so the next pass asks for item 3 again; the
    // delegate then answers 0 and nothing is recorded.
    grid_->TaskCompleted(1003);
    delegate_->loaded.insert(3);
    delegate_->forget();
    grid_->RestartTasks();
    EXPECT_EQ(delegate_->created, (std::vector<std::pair<int, int>>{}));  // asked, answered 0
    delegate_->loaded.clear();
    grid_->TaskCompleted(1005);
    grid_->RestartTasks();
    // Item 3 is still open because its answer of 0 was not kept as a request, and item 5 has just
    // been completed, so both are created.
    EXPECT_EQ(delegate_->created, (std::vector<std::pair<int, int>>{{3, 4}, {5, 4}}));
}

TEST_F(AsyncGridTest, CancelAllThenRestartRecreatesTheRange) {
    load(30);
    const auto before = grid_->request_handler().GetRequestList();
    delegate_->forget();
    grid_->CancelAllPendingTasks();
    EXPECT_TRUE(grid_->request_handler().GetRequestList().empty());
    EXPECT_EQ(delegate_->cancelled.size(), before.size());
    grid_->RestartTasks();
    // Standing still, the margin is two rows below the view (the forward margin was four).
    EXPECT_EQ(indexes(grid_->request_handler()), span(0, 19));
    // The first layout asked for 12 items in view and 16 ahead, which stays below the count of 30.
    EXPECT_EQ(before.size(), 28u);
}

TEST_F(AsyncGridTest, ReloadAndReorderStartAfresh) {
    load(30);
    grid_->GridOrderChanged();
    EXPECT_TRUE(grid_->request_handler().GetRequestList().empty());
    // An end of -1 marks that there is no range, which is why the restart below has nothing to ask
    // for.
    EXPECT_EQ(grid_->last_visible_end(), -1);
    grid_->RestartTasks();  // no range any more
    EXPECT_TRUE(grid_->request_handler().GetRequestList().empty());
    delegate_->forget();
    grid_->reloadData();
    grid_->layoutIfNeeded();
    EXPECT_EQ(delegate_->createdAt(4), span(0, 11));
}

TEST_F(AsyncGridTest, EmptyGridNeverReachesTheDelegate) {
    load(0);
    EXPECT_TRUE(delegate_->created.empty());
    EXPECT_TRUE(source_->visibleRanges.empty());
}

TEST_F(AsyncGridTest, DelegateWithoutTheRequestMethodsGetsNothing) {
    auto silent = std::make_shared<SilentAsyncDelegate>();
    grid_->setAsync_delegate(silent);
    load(30);
    EXPECT_TRUE(grid_->request_handler().GetRequestList().empty());
    EXPECT_TRUE(delegate_->created.empty());
}

}  // namespace
