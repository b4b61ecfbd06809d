/*
 * Runs the sortable list in a headless window and checks sorting, header and row layout, tap
 * handling, selection and visible-row reports. The fixture wires one recording object in as both
 * data source and delegate, and load() fills its order, reloads and lays out before a test looks
 * at any row. Taps go through the window or straight to the list, and stepping the host lets the
 * tap timer run out. Expectations are then read from the list, its cells and the calls the source
 * recorded.
 */
#include "assetkit/source/views/tavex_assetra_mui_sortable_list_view.h"

#include <gtest/gtest.h>

#include "assetkit/source/views/tests/recording_list_source.h"
#include "platform/host/headless_host.h"

namespace {

// Builds the identifier list that selectionSet() is compared with. The cast makes each Variant
// hold a 64-bit integer, the form the tests also pass to select().
std::vector<ns::Variant> items(std::initializer_list<int> numbers) {
    std::vector<ns::Variant> out;
    for (int n : numbers) out.emplace_back(static_cast<std::int64_t>(n));
    return out;
}

// A 600 × 400 list of three columns: a 40-point header over rows 70 points high (5 rows in view).
class SortableListTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = host_.makeWindow(cg::Rect(0, 0, 600, 400));
        list_ = makeList();
        window_->addSubview(list_);
    }
    std::shared_ptr<TavexAssetraMuiSortableListView> makeList() {
        auto list = TavexAssetraMuiSortableListView::make(cg::Rect(0, 0, 600, 400));
        source_ = std::make_shared<RecordingListSource>();
        source_->list = list;
        list->setDataSource(source_);
        list->setDelegate(source_);
        list->setHeaderColumnNames({"Name", "Date", "Size"});
        auto metrics = std::make_shared<TavexAssetraMuiSortableListMetrics>();
        metrics->headerHeight = 40;
        metrics->rowHeight = 70;
        // The fraction in the first width is needed by the header test, which expects it cut to
        // 200.
        metrics->columnWidths = {200.6, 150, 100};
        // As the header test shows, 0 sets a title at the left of its column, 1 in the centre and
        // 2 at the right.
        metrics->columnAlignments = {0, 1, 2};
        list->setMetrics(metrics);
        return list;
    }
    // Makes identifiers equal row numbers, 0 to count - 1. Only the order is replaced: taps and
    // clear counts recorded earlier stay, so a test that loads twice sees running totals.
    void load(int count, bool multiple) {
        source_->order.clear();
        for (int i = 0; i < count; ++i) source_->order.push_back(i);
        list_->setAllowsMultipleSelection(multiple);
        list_->reloadData();
        // List and table are both laid out here, so a test can ask for visible cells without
        // stepping the host first.
        list_->layoutIfNeeded();
        list_->tableView()->layoutIfNeeded();
    }
    // Header height, half a row, then whole rows: index 2 gives y = 40 + 35 + 140 = 215. It holds
    // only while the table is not scrolled.
    cg::Point rowCentre(int visibleIndex) { return {300, 40 + 35 + 70.0 * visibleIndex}; }

    host::HeadlessHost host_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TavexAssetraMuiSortableListView> list_;
    std::shared_ptr<RecordingListSource> source_;
};

TEST_F(SortableListTest, HeaderTapsSortAndFlipTheOrder) {
    load(3, true);
    auto header = list_->tableHeaderView();
    const auto& buttons = header->buttonViews();
    ASSERT_EQ(buttons.size(), 3u);
    auto tapTitle = [&](int i) {
        const cg::Rect f = buttons[i]->frame();
        // Button frames are in header coordinates; converting to a null view gives the window
        // coordinates the host taps at.
        host_.tap(window_, header->convertPointToView({f.midX(), f.midY()}, nullptr));
        host_.step(0.5);
    };
    tapTitle(0);
    tapTitle(0);
    tapTitle(2);
    // A newly chosen column starts at -1 and a second tap on it flips to 1. Moving to column 2
    // resets button 0 to order 0 and takes its arrow away.
    EXPECT_EQ(source_->sorts, (std::vector<ColumnSort>{{0, -1}, {0, 1}, {2, -1}}));
    EXPECT_EQ(buttons[0]->sortOrder(), 0);
    EXPECT_EQ(buttons[0]->imageForState(ui::ControlStateNormal), nullptr);
    EXPECT_EQ(buttons[2]->sortOrder(), -1);
    EXPECT_NE(buttons[2]->imageForState(ui::ControlStateNormal), nullptr);
    EXPECT_EQ(list_->sort(), (ColumnSort{2, -1}));
}

TEST_F(SortableListTest, SetSortIgnoresAColumnPastTheLast) {
    load(3, false);
    list_->setSort({1, 1});
    // Valid columns are 0 to 2, so this call is dropped whole and {1, 1} stays, order included.
    list_->setSort({3, -1});
    EXPECT_EQ(list_->sort(), (ColumnSort{1, 1}));
    EXPECT_EQ(list_->tableHeaderView()->buttonViews()[1]->sortOrder(), 1);
    // kNoColumn is exempt from the range check: it clears the sort and the mark on the button.
    list_->setSort({ColumnSort::kNoColumn, 0});
    EXPECT_EQ(list_->sort(), ColumnSort());
    EXPECT_EQ(list_->tableHeaderView()->buttonViews()[1]->sortOrder(), 0);
}

TEST_F(SortableListTest, HeaderLayoutAndArrowPlacement) {
    load(3, false);
    auto header = list_->tableHeaderView();
    for (int i = 0; i < 3; ++i) list_->setSort({static_cast<std::uint32_t>(i), -1}), header->buttonViews()[i]->setSortOrder(-1);
    header->layoutIfNeeded();
    const auto& b = header->buttonViews();
    // The columns touch, 139 + 200 = 339 and 339 + 150 = 489, so one fraction left in would shift
    // the columns beside it.
    EXPECT_EQ(b[0]->frame(), cg::Rect(139, 0, 200, 40));  // 200.6 truncated
    EXPECT_EQ(b[1]->frame(), cg::Rect(339, 0, 150, 40));
    EXPECT_EQ(b[2]->frame(), cg::Rect(489, 0, 100, 40));
    const double a = ui::Image::imageNamed("sort_arrow_down")->size().width;
    for (int i = 0; i < 3; ++i) {
        b[i]->layoutIfNeeded();
        const cg::Rect label = b[i]->titleLabel()->frame();
        const cg::Rect arrow = b[i]->imageView()->frame();
        const double B = b[i]->bounds().size.width, t = label.size.width;
        EXPECT_NEAR(arrow.origin.x, label.origin.x + t + 10, 1e-9) << i;  // the arrow follows the title
        // Title, 10-point gap and arrow are placed as one block of t + 10 + a. With B = 150, t =
        // 40 and a = 10 the centred block is 60 wide, so the label starts at 75 - 30 = 45 and the
        // arrow at 95.
        const double expectedLabelX = i == 0 ? 0 : i == 1 ? B / 2 - (a + t + 10) / 2 : B - t - a - 10;
        EXPECT_NEAR(label.origin.x, expectedLabelX, 1e-9) << i;
        // The text position is the title's left edge in header coordinates. The row test below
        // starts its column views at the same values.
        EXPECT_NEAR(list_->textPositionForColumn(i), b[i]->frame().origin.x + label.origin.x, 1e-4) << i;
    }
    // A column past the last has no position and gives -1.
    EXPECT_EQ(list_->textPositionForColumn(3), -1.0f);
}

TEST_F(SortableListTest, RowsPlaceTheirPartsUnderTheColumns) {
    load(3, false);
    auto cell = list_->visibleCellForRow(1);
    ASSERT_TRUE(cell);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->thumbnail()->frame(), cg::Rect(26, 9, 52, 52));
    ASSERT_EQ(cell->columnViews().size(), 3u);
    const double p0 = list_->textPositionForColumn(0), p1 = list_->textPositionForColumn(1),
                 p2 = list_->textPositionForColumn(2);
    EXPECT_EQ(cell->columnViews()[0]->frame(), cg::Rect(p0, 0, 200, 68));
    // A column starts under its title but ends where the widths added up from p0 end, so a title
    // set further right makes its column narrower. Here the end is p0 + 200 + 150 = p0 + 350
    // whatever p1 is.
    EXPECT_EQ(cell->columnViews()[1]->frame(), cg::Rect(p1, 0, 150 + (p0 + 200) - p1, 68));
    const double right1 = cell->columnViews()[1]->frame().maxX();
    EXPECT_EQ(cell->columnViews()[2]->frame(), cg::Rect(p2, 0, 100 + right1 - p2, 68));
    // Ends add up to the cumulative widths.
    EXPECT_NEAR(cell->columnViews()[2]->frame().maxX(), p0 + 450, 1e-9);
    // A cell that already holds its three column views takes no fourth.
    cell->addColumnView(std::make_shared<ui::Label>(cg::Rect()));
    EXPECT_EQ(cell->columnViews().size(), 3u);
}

TEST_F(SortableListTest, TapDetectorTellsSingleFromDoubleTaps) {
    load(6, true);
    // One tap, then the interval passes: a single tap.
    list_->tap(1);
    // With multiple selection the first tap is only held, since a second one may still make it a
    // double tap.
    EXPECT_TRUE(source_->singleTaps.empty());
    host_.step(0.4);
    EXPECT_EQ(source_->singleTaps, std::vector<int>{1});
    EXPECT_EQ(list_->selectionSet(), items({1}));
    // Two taps on one row: a double tap, everything selectable selected.
    list_->tap(2);
    host_.step(0.1);
    list_->tap(2);
    // The double tap is reported on the second tap itself, with no step in between.
    EXPECT_EQ(source_->doubleTaps, std::vector<int>{2});
    EXPECT_EQ(list_->selectionSet().size(), 6u);
    // Running past the interval shows that the held single tap on row 2 was dropped and is not
    // reported late.
    host_.step(0.5);
    EXPECT_EQ(source_->singleTaps, std::vector<int>{1});
    // Another row within the interval replaces the pending single tap; a third tap is ignored.
    list_->tap(3);
    host_.step(0.1);
    list_->tap(4);
    host_.step(0.1);
    list_->tap(4);
    list_->tap(5);
    host_.step(0.5);
    // Row 4 took the place of row 3 as the held tap. A second tap on 4 does not make a double tap
    // after that change of row, so it and the tap on 5 are dropped and 4 is reported once.
    EXPECT_EQ(source_->singleTaps, (std::vector<int>{1, 4}));
    EXPECT_EQ(source_->doubleTaps, std::vector<int>{2});
}

TEST_F(SortableListTest, TappingRowsInTheWindowGoesThroughTheDetector) {
    load(6, true);
    host_.tap(window_, rowCentre(0));
    // Half a second outlasts the interval, so each tap here counts as a single one and toggles its
    // row.
    host_.step(0.5);
    host_.tap(window_, rowCentre(2));
    host_.step(0.5);
    EXPECT_EQ(list_->selectionSet(), items({0, 2}));
    EXPECT_TRUE(list_->visibleCellForRow(2)->isSelected());
    host_.tap(window_, rowCentre(0));
    host_.step(0.5);
    EXPECT_EQ(list_->selectionSet(), items({2}));
    EXPECT_FALSE(list_->visibleCellForRow(0)->isSelected());
}

TEST_F(SortableListTest, SingleSelectionHoldsOneRow) {
    load(6, false);
    host_.tap(window_, rowCentre(1));
    host_.step(0.1);
    host_.tap(window_, rowCentre(3));
    host_.step(0.1);
    EXPECT_EQ(list_->selectionSet(), items({3}));
    EXPECT_FALSE(list_->visibleCellForRow(1)->isSelected());
    EXPECT_TRUE(list_->visibleCellForRow(3)->isSelected());
    // Without multiple selection a tap is not held for the interval: two taps 0.1 apart on
    // different rows are both reported, where the detector test above loses the first.
    EXPECT_EQ(source_->singleTaps, (std::vector<int>{1, 3}));
}

TEST_F(SortableListTest, SelectionSurvivesRecyclingAndResorting) {
    load(40, true);
    list_->select(ns::Variant(std::int64_t(1)));
    EXPECT_TRUE(list_->visibleCellForIdentifier(ns::Variant(std::int64_t(1)))->isSelected());
    // Twenty rows of 70 points move item 1 out of view, so its cell is given up and the selection
    // has to live in the list, by identifier.
    list_->tableView()->setContentOffset({0, 70 * 20});
    list_->tableView()->layoutIfNeeded();
    EXPECT_FALSE(list_->visibleCellForIdentifier(ns::Variant(std::int64_t(1))));
    list_->tableView()->setContentOffset({0, 0});
    list_->tableView()->layoutIfNeeded();
    auto back = list_->visibleCellForIdentifier(ns::Variant(std::int64_t(1)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isSelected());
    // Cells reused after scrolling must not bring a selected look along from the item they showed
    // before.
    for (int row = 0; row < 5; ++row)
        if (row != 1) { EXPECT_FALSE(list_->visibleCellForRow(row)->isSelected()) << row; }

    // Re-sorted: item 1 moves to row 3 and its row shows it.
    source_->order = {4, 0, 2, 1, 3};
    list_->reloadData();
    list_->tableView()->layoutIfNeeded();
    EXPECT_TRUE(list_->visibleCellForRow(3)->isSelected());
    // Row 1 now shows item 0, so a selection kept by row number would fail here.
    EXPECT_FALSE(list_->visibleCellForRow(1)->isSelected());
}

TEST_F(SortableListTest, TapBelowTheLastRowClearsTheSelection) {
    load(2, true);
    // Two rows end at y = 40 + 140 = 180, so 350 hits the table but no row.
    host_.tap(window_, {300, 350});
    host_.step(0.5);
    EXPECT_EQ(source_->cleared, 0);  // nothing selected: nothing told
    list_->select(ns::Variant(std::int64_t(0)));
    host_.tap(window_, {300, 350});
    host_.step(0.5);
    EXPECT_TRUE(list_->selectionSet().empty());
    EXPECT_EQ(source_->cleared, 1);
    EXPECT_FALSE(list_->visibleCellForRow(0)->isSelected());

    // With no row at all a tap on the table clears too.
    load(0, true);
    // Identifier 9 has no row; the list still takes it, which gives the tap something to clear.
    list_->select(ns::Variant(std::int64_t(9)));
    host_.tap(window_, {300, 100});
    host_.step(0.5);
    EXPECT_TRUE(list_->selectionSet().empty());
    EXPECT_EQ(source_->cleared, 2);
}

TEST_F(SortableListTest, FolderRowsAreHandedOver) {
    // Set before load(), so that the reload already counts item 2 as not selectable.
    source_->folders = {2};
    load(4, true);
    EXPECT_EQ(list_->selectableItemCount(), 3u);
    list_->tap(2);
    host_.step(0.4);
    EXPECT_EQ(source_->nonSelectableTaps, std::vector<int>{2});
    list_->tap(1);
    list_->tap(1);
    EXPECT_EQ(list_->selectionSet(), items({0, 1, 3}));
    EXPECT_TRUE(list_->isAllSelected());
    // A finished double tap frees the detector at once, so the next pair needs no step before it.
    // With everything selectable already selected, a double tap clears the selection instead.
    list_->tap(3);
    list_->tap(3);
    EXPECT_TRUE(list_->selectionSet().empty());
}

TEST_F(SortableListTest, ATapTimerFiringAfterItsListIsGoneDoesNothing) {
    load(6, true);
    list_->tap(1);
    std::weak_ptr<TavexAssetraMuiSortableListView> weak = list_;
    list_->removeFromSuperview();
    list_.reset();
    // The source and the host are still alive here, so this also shows that neither they nor the
    // waiting timer own the list.
    EXPECT_TRUE(weak.expired());
    host_.step(0.5);
    EXPECT_TRUE(source_->singleTaps.empty());
}

class RecordingVisibleRows : public TavexAssetraMuiTableViewDelegate {
public:
    std::vector<int> firstRows;
    void tableViewDidChangeVisibleCells(TavexAssetraMuiTableView&, const std::vector<ui::IndexPath>& v) override {
        // front() needs at least one visible row; the test below loads 40.
        firstRows.push_back(v.front().row);
    }
};

TEST_F(SortableListTest, TableReportsEachChangeOfItsFirstVisibleRowOnce) {
    load(40, false);
    auto table = list_->tableView();
    auto rows = std::make_shared<RecordingVisibleRows>();
    table->setMuiDelegate(rows);
    table->reloadData();
    table->layoutIfNeeded();
    for (double y : {10.0, 30.0, 75.0, 100.0, 140.0, 140.0}) {
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
    }
    // With 70-point rows, offsets 10 and 30 start in row 0, 75 and 100 in row 1, and both 140s in
    // row 2. Six moves therefore give three reports.
    EXPECT_EQ(rows->firstRows, (std::vector<int>{0, 1, 2}));
    table->reloadData();
    table->layoutIfNeeded();
    // A reload reports again even though the first row is still 2.
    EXPECT_EQ(rows->firstRows, (std::vector<int>{0, 1, 2, 2}));
}

}  // namespace
