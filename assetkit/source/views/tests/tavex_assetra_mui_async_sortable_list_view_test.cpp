/*
 * Checks which rows an asynchronous list asks data for as it scrolls, reloads, cancels and
 * restarts. The list reports its visible range during the table's layout, and its request handler
 * turns that range plus margins into calls on the async delegate. The recording delegate logs
 * those calls, while the handler's own request list shows what is still outstanding. Tests
 * therefore lay the table out after a scroll or reload before they look at the range.
 */
#include "assetkit/source/views/tavex_assetra_mui_async_sortable_list_view.h"

#include <gtest/gtest.h>

#include <set>

#include "assetkit/source/views/tests/recording_list_source.h"
#include "platform/host/headless_host.h"

namespace {

// Creates a request for every item asked for, named by index + 1000.
class RecordingListRequests : public TavexAssetraMuiAsyncDataView {
public:
    std::vector<std::pair<int, int>> created;
    std::vector<std::uint32_t> cancelled;
    std::uint32_t CreateRequestIfNeededWithPriority(int index, int priority) override {
        created.emplace_back(index, priority);
        return static_cast<std::uint32_t>(index + 1000);
    }
    void CancelRequest(std::uint32_t token) override { cancelled.push_back(token); }
};

// Reduces the handler's requests to row numbers. Being a set, it ignores request order and
// priority and would fold two requests for one row into one.
std::set<int> outstandingRows(const TavexAssetraMuiAsyncSortableListView& list) {
    std::set<int> out;
    for (const auto& r : list.request_handler().GetRequestList()) out.insert(r.index);
    return out;
}

// Both ends are included: rowSet(2, 4) holds 2, 3 and 4.
std::set<int> rowSet(int from, int to) {
    std::set<int> out;
    for (int i = from; i <= to; ++i) out.insert(i);
    return out;
}

// 40 rows of 70 points under a 40-point header in a 400-point list: rows 0 to 4 in view.
class AsyncListTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = host_.makeWindow(cg::Rect(0, 0, 600, 400));
        list_ = TavexAssetraMuiAsyncSortableListView::make(cg::Rect(0, 0, 600, 400));
        window_->addSubview(list_);
        source_ = std::make_shared<RecordingListSource>();
        source_->list = list_;
        list_->setDataSource(source_);
        list_->setDelegate(source_);
        list_->setHeaderColumnNames({"Name"});
        auto metrics = std::make_shared<TavexAssetraMuiSortableListMetrics>();
        metrics->headerHeight = 40;
        metrics->rowHeight = 70;
        metrics->columnWidths = {300};
        list_->setMetrics(metrics);
        requests_ = std::make_shared<RecordingListRequests>();
        list_->setAsyncDelegate(requests_);
        // The rows must be in the source before reloadData.
        for (int i = 0; i < 40; ++i) source_->order.push_back(i);
        list_->reloadData();
        list_->layoutIfNeeded();
        // Laying out the list alone is not relied on: the visible range, and with it the first
        // requests, comes from the table's own layout pass.
        list_->tableView()->layoutIfNeeded();
    }
    void scrollToRow(int row) {
        // Puts the top of the row at the top of the table: row 20 gives an offset of 20 x 70 =
        // 1400.
        list_->tableView()->setContentOffset({0, row * 70.0});
        list_->tableView()->layoutIfNeeded();
    }

    host::HeadlessHost host_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TavexAssetraMuiAsyncSortableListView> list_;
    std::shared_ptr<RecordingListSource> source_;
    std::shared_ptr<RecordingListRequests> requests_;
};

TEST_F(AsyncListTest, MarginsAreCountedInRowsOfOne) {
    const int start = list_->lastVisibleStart(), end = list_->lastVisibleEnd();
    EXPECT_EQ(start, 0);
    // The end is one past the last visible row. With n rows in view, counted from 0, the last is n
    // - 1 and the end is n.
    EXPECT_EQ(end, 0 + static_cast<int>(list_->tableView()->indexPathsForVisibleRows().size()));
    EXPECT_EQ(outstandingRows(*list_), rowSet(0, end + 4));
    // Rows up to and including the end get priority 4, and the margin rows beyond it get -4, so
    // data for rows in view ranks apart from data fetched ahead.
    for (auto [index, priority] : requests_->created) EXPECT_EQ(priority, index <= end ? 4 : -4) << index;

    scrollToRow(20);  // forward: two rows behind, four ahead
    const int s = list_->lastVisibleStart(), e = list_->lastVisibleEnd();
    EXPECT_EQ(s, 20);
    EXPECT_EQ(outstandingRows(*list_), rowSet(s - 2, e + 4));
    scrollToRow(10);  // back: four rows behind the direction of travel, two ahead
    EXPECT_EQ(outstandingRows(*list_), rowSet(list_->lastVisibleStart() - 4, list_->lastVisibleEnd() + 2));
    // Moving the range must give up requests for rows that fell outside it, not just add new ones.
    EXPECT_FALSE(requests_->cancelled.empty());
}

TEST_F(AsyncListTest, CancelAllThenRestart) {
    const auto before = outstandingRows(*list_);
    list_->CancelAllPendingTasks();
    EXPECT_TRUE(outstandingRows(*list_).empty());
    // One cancellation per outstanding row: none is skipped and none is cancelled twice.
    EXPECT_EQ(requests_->cancelled.size(), before.size());
    // Restarting needs no scroll or layout, so the list must still know its last range after the
    // cancellation.
    list_->RestartTasks();
    EXPECT_FALSE(outstandingRows(*list_).empty());
    // Token 1000 belongs to row 0, by the index + 1000 rule of the recording delegate. A completed
    // request has to leave the outstanding list.
    list_->TaskCompleted(1000);
    EXPECT_FALSE(outstandingRows(*list_).count(0));
}

TEST_F(AsyncListTest, ReloadReportsTheRangeAgain) {
    requests_->created.clear();
    // Clears the outstanding requests, so that the rows have to be requested anew once the range
    // is reported again.
    list_->CancelAllPendingTasks();
    list_->reloadData();
    // Until the next table layout there is no valid range, and -1 stands for that. Were the old
    // range kept, the unchanged rows could look already reported.
    EXPECT_EQ(list_->lastVisibleEnd(), -1);
    list_->tableView()->layoutIfNeeded();
    EXPECT_EQ(list_->lastVisibleStart(), 0);
    EXPECT_FALSE(requests_->created.empty());
}

}  // namespace
