/*
 * Exercises the tile grid from metrics to gestures, using a headless window and a data source that
 * records what the grid asks and tells it. Loading sets the tile count, then the metrics, then
 * forces a layout, in which the grid requests tiles for the cells in view. Scrolling returns tiles
 * to a pool and reuses them, while the selection is held by identifier and so outlives the tiles.
 * Gesture tests step the host clock, because single taps, double taps and long presses are told
 * apart by time.
 */
#include "assetkit/source/views/tavex_assetra_mui_grid_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "assetkit/source/views/tests/recording_grid_source.h"
#include "platform/host/headless_host.h"

namespace {

// Builds 64-bit integer variants, the same form the tests select with. Order is kept, so a
// comparison with selectedTiles also checks the order of selecting.
std::vector<ns::Variant> ids(std::initializer_list<int> cells) {
    std::vector<ns::Variant> out;
    for (int c : cells) out.emplace_back(static_cast<std::int64_t>(c));
    return out;
}

// Three fixed columns of 80-point tiles on a 100-point pitch with 10-point borders, in a 300 × 300 window.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = host_.makeWindow(cg::Rect(0, 0, 300, 300));
        grid_ = TavexAssetraMuiGridView::make(cg::Rect(0, 0, 300, 300));
        window_->addSubview(grid_);
        source_ = std::make_shared<RecordingGridSource>();
        grid_->setDataSource(source_);
    }
    static TavexAssetraMuiGridViewMetrics threeColumns() { return pitchedColumns(3); }
    // The count is set first, because setting the metrics makes the grid derive its rows or
    // columns from it. The layout then places the tiles. A test can call this again to load other
    // metrics.
    void load(int count, TavexAssetraMuiGridViewMetrics m = threeColumns()) {
        source_->count = count;
        grid_->setGridMetrics(m);
        grid_->layoutIfNeeded();
    }
    // Gives window coordinates as long as the grid is not scrolled. Cell 4 is in column 1, row 1,
    // so its centre is 10 + 100 + 40 = 150 both ways.
    static cg::Point centreOf(int cell) { return {10 + (cell % 3) * 100 + 40.0, 10 + (cell / 3) * 100 + 40.0}; }
    // A single tap is told once the double tap could no longer come.
    void tap(cg::Point p) {
        host_.tap(window_, p);
        host_.step(0.5);
    }
    void doubleTap(cg::Point p) {
        host_.tap(window_, p);
        // A tenth of a second is short enough for the two taps to count as a pair.
        host_.step(0.1);
        host_.tap(window_, p);
        host_.step(0.5);
    }
    void longPress(cg::Point p) {
        auto touch = host_.touchDown(window_, p);
        // Held for 0.4 seconds, past the recogniser's minimum of 0.3, before the finger lifts.
        host_.step(0.4);
        host_.touchUp(touch);
        host_.step(0.5);
    }
    void scrollTo(double y) {
        grid_->setContentOffset({0, y});
        // Tiles are placed and recycled during layout, so the new offset shows no effect on them
        // before this call.
        grid_->layoutIfNeeded();
    }

    host::HeadlessHost host_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TavexAssetraMuiGridView> grid_;
    std::shared_ptr<RecordingGridSource> source_;
};

TEST(TavexAssetraMuiGridViewMetrics, SizesThatFit) {
    TavexAssetraMuiGridViewMetrics m;
    m.gridColumns = 3;
    m.gridRows = 2;
    m.gridLeftBorder = 5;
    m.gridRightBorder = 7;
    m.gridTopBorder = 1;
    m.gridBottomBorder = 2;
    m.tileWidth = 80;
    m.tileHeight = 60;
    m.columnWidth = 100.5f;
    m.rowHeight = 70.25f;
    EXPECT_EQ(m.WidthThatFits(), 293);   // floor(5 + 80 + 201 + 7)
    EXPECT_EQ(m.HeightThatFits(), 133);  // floor(1 + 60 + 70.25 + 2)
    // A zero or negative count must give 0, not the sum of the borders or a negative size.
    m.gridColumns = 0;
    m.gridRows = -1;
    EXPECT_EQ(m.WidthThatFits(), 0);
    EXPECT_EQ(m.HeightThatFits(), 0);
    m.SetHorizontalBorder(3);
    m.SetVerticalBorder(4);
    // Each setter fills both of its sides: 2 x 3 + 2 x 4 = 14.
    EXPECT_EQ(m.gridLeftBorder + m.gridRightBorder + m.gridTopBorder + m.gridBottomBorder, 14);
}

TEST_F(GridTest, SevenTilesInThreeColumnsEndThePassAtTheFirstEmptyCell) {
    grid_->setExtraBottomMargin(20);
    load(7);
    // Seven tiles in three columns round up to three rows, the last holding a single tile.
    EXPECT_EQ(grid_->gridMetrics().gridRows, 3);
    EXPECT_EQ(grid_->contentSize(), cg::Size(300, 10 + 80 + 200 + 10 + 20));
    // The reload's count of selectable tiles asks for all nine cells; the layout then places seven and
    // stops at cell 7, never asking for cell 8.
    const std::vector<int> recount = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<int> placing = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<int> expected = recount;
    expected.insert(expected.end(), placing.begin(), placing.end());
    EXPECT_EQ(source_->askedCells, expected);
    EXPECT_EQ(grid_->tileContainerView()->subviews().size(), 7u);
    EXPECT_EQ(grid_->selectableItemCount(), 7u);
    // The four numbers are first and last column, then first and last row, with both ends
    // included.
    EXPECT_EQ(source_->visibleRanges.back(), (std::vector<int>{0, 2, 0, 2}));
    for (int cell = 0; cell < 7; ++cell) {
        auto tile = source_->tileOf(cell);
        ASSERT_TRUE(tile) << cell;
        EXPECT_EQ(tile->frame(), cg::Rect(10 + (cell % 3) * 100, 10 + (cell / 3) * 100, 80, 80)) << cell;
    }

    // A layout with the same offset and metrics must not ask the source again, or each redundant
    // pass would cost tile requests.
    source_->askedCells.clear();
    grid_->setNeedsLayout();
    grid_->layoutIfNeeded();
    EXPECT_TRUE(source_->askedCells.empty());
}

TEST_F(GridTest, NoTilesGiveOnlyTheExtraMargin) {
    grid_->setExtraBottomMargin(25);
    load(0);
    EXPECT_EQ(grid_->gridMetrics().gridRows, 0);
    // With no rows the top and bottom borders are dropped too; only the 25 points of extra margin
    // remain.
    EXPECT_EQ(grid_->contentSize().height, 25);
    EXPECT_TRUE(source_->askedCells.empty());
    EXPECT_TRUE(grid_->tileContainerView()->subviews().empty());
}

TEST_F(GridTest, MetricsWithoutAFixedCountPlaceNothing) {
    TavexAssetraMuiGridViewMetrics unset;  // a grid laid out before its screen set metrics
    load(5, unset);
    EXPECT_EQ(grid_->contentSize(), cg::Size(0, 0));
    EXPECT_TRUE(grid_->tileContainerView()->subviews().empty());
    TavexAssetraMuiGridViewMetrics rows = threeColumns();
    // Makes the rows the fixed count and the columns the derived one. With zero rows no number of
    // columns could hold the five tiles, so the grid must place none.
    rows.variableRows = false;
    rows.gridRows = 0;
    load(5, rows);
    EXPECT_TRUE(grid_->tileContainerView()->subviews().empty());
}

TEST_F(GridTest, HorizontalGridDerivesItsColumns) {
    TavexAssetraMuiGridViewMetrics m = threeColumns();
    m.variableRows = false;
    m.gridRows = 2;
    load(7, m);
    // Seven tiles in two rows round up to four columns.
    EXPECT_EQ(grid_->gridMetrics().gridColumns, 4);
    EXPECT_EQ(grid_->contentSize(), cg::Size(10 + 80 + 300 + 10, 10 + 80 + 100 + 10));
    // Cell index is row × columns + column.
    auto tile = source_->tileOf(5);
    ASSERT_TRUE(tile);
    // With four columns, cell 5 is row 1, column 1: 10 + 100 = 110 both ways. Numbering down the
    // columns instead would put it in column 2, at x = 210.
    EXPECT_EQ(tile->frame().origin, cg::Point(110, 110));
}

// Scrolling to any offset, the placed tiles are exactly the existing cells that meet the visible rectangle,
// each once, whatever way the grid got there.
TEST_F(GridTest, ScrollingPlacesExactlyTheCellsInView) {
    // A hundred tiles make 34 rows and a content height of 10 + 80 + 3300 + 10 = 3400. The last
    // offset that fills the window is thus 3100; 3140 and the higher random offsets lie beyond it.
    load(100);
    // The fixed seed repeats the same offsets on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    // Offsets on the pitch lattice and on tile edges are where off-by-one faults show.
    std::vector<double> offsets = {0, 10, 90, 100, 110, 190, 200, 210, 290, 300, 1000, 3100, 3140, 0};
    for (int i = 0; i < 40; ++i) offsets.push_back(std::uniform_int_distribution<int>(0, 3200)(random));
    for (double y : offsets) {
        scrollTo(y);
        std::set<int> placed;
        for (const auto& view : grid_->tileContainerView()->subviews()) {
            auto tile = std::dynamic_pointer_cast<RecordingGridTile>(view);
            ASSERT_TRUE(tile);
            // A failed insert means two placed tiles carry one identifier, as happens when a tile
            // is placed again without the old one being recycled.
            EXPECT_TRUE(placed.insert(static_cast<int>(tile->id.integerValue())).second) << "twice at " << y;
        }
        std::set<int> expected;
        for (int cell = 0; cell < 100; ++cell) {
            const double top = 10 + (cell / 3) * 100.0;
            // Meets [y, y + 300] (edges that touch included).
            if (top <= y + 300 && top + 80 >= y) expected.insert(cell);
        }
        // Cells whose tile only touches the edge may or may not be placed; every other one must be.
        std::set<int> strictlyVisible;
        for (int cell : expected) {
            const double top = 10 + (cell / 3) * 100.0;
            // At y = 90 row 0 ends exactly at the top edge: it is in expected, as touching counts
            // there, but not here, where a tile must overlap the window.
            if (top < y + 300 && top + 80 > y) strictlyVisible.insert(cell);
        }
        for (int cell : strictlyVisible) EXPECT_TRUE(placed.count(cell)) << "cell " << cell << " missing at " << y;
        // The two loops bound the result from both sides: nothing that overlaps may be missing,
        // and nothing that does not even touch may be placed.
        for (int cell : placed) EXPECT_TRUE(expected.count(cell)) << "cell " << cell << " out of view at " << y;
    }
}

TEST_F(GridTest, ScrollingRecyclesTilesThroughThePool) {
    load(30);
    const std::size_t madeAtStart = source_->made.size();
    source_->askedCells.clear();
    scrollTo(100);  // row 0 leaves, row 3 comes
    // The window now spans 100 to 400. Rows 1 and 2 keep their tiles, so the source is asked for
    // the three cells of row 3 and no others.
    EXPECT_EQ(source_->askedCells, (std::vector<int>{9, 10, 11}));
    // The three tiles of row 0 serve row 3, so no new tile is made.
    EXPECT_EQ(source_->made.size(), madeAtStart);
    EXPECT_EQ(source_->visibleRanges.back(), (std::vector<int>{0, 2, 1, 3}));
}

TEST_F(GridTest, AnotherIdentifierObjectEmptiesThePool) {
    load(9);
    scrollTo(1000);  // everything recycled
    EXPECT_EQ(grid_->reusableTileCount(), 9u + 0u);
    // A copy has equal characters but is another object. The pool goes by the identity of the
    // identifier, not its text, so the first request with the copy drops all nine tiles.
    const std::string sameText = RecordingGridSource::kTileIdentifier;
    EXPECT_EQ(grid_->dequeueReusableTileWithIdentifier(sameText), nullptr);
    EXPECT_EQ(grid_->reusableTileCount(), 0u);
    auto tile = std::make_shared<RecordingGridTile>();
    grid_->queueReusableTile(tile);
    // The copy is now the identifier the pool remembers, so asking with the same object again
    // finds the queued tile.
    EXPECT_EQ(grid_->dequeueReusableTileWithIdentifier(sameText), tile);
    EXPECT_EQ(tile->looks, (std::vector<std::string>{"N!"}));
}

TEST_F(GridTest, SelectedTileScrollingBackShowsItsMarkAtOnce) {
    load(30);
    grid_->select(ns::Variant(std::int64_t(1)));
    // Holding the tile itself lets the test follow its look after it leaves cell 1.
    auto first = source_->tileOf(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->looks.back(), "S");
    scrollTo(600);
    EXPECT_EQ(first->looks.back(), "N!");  // pooled tiles look normal
    scrollTo(0);
    // Looked up afresh, since cell 1 may come back with a different tile from the pool. The mark
    // has to come from the selection, not from the tile's earlier state.
    auto again = source_->tileOf(1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->looks.back(), "S!");
    EXPECT_EQ(grid_->selectedTiles(), ids({1}));
}

TEST_F(GridTest, SelectionKeepsTheOrderOfSelecting) {
    load(9);
    // The second 0 is already selected, so it neither adds an entry nor moves to the end.
    for (int cell : {4, 0, 7, 0}) grid_->select(ns::Variant(std::int64_t(cell)));
    EXPECT_EQ(grid_->selectedTiles(), ids({4, 0, 7}));
    grid_->deselect(ns::Variant(std::int64_t(0)));
    // Cell 5 was not selected, and deselecting it changes nothing.
    grid_->deselect(ns::Variant(std::int64_t(5)));
    EXPECT_EQ(grid_->selectedTiles(), ids({4, 7}));
    EXPECT_TRUE(grid_->isSelected(ns::Variant(std::int64_t(7))));
    EXPECT_EQ(source_->tileOf(0)->looks.back(), "N");
    grid_->clearTileSelectionSet();
    EXPECT_TRUE(grid_->selectedTiles().empty());
    EXPECT_EQ(source_->tileOf(4)->looks.back(), "N!");

    grid_->setMultiSelect(false);
    grid_->select(ns::Variant(std::int64_t(2)));
    grid_->select(ns::Variant(std::int64_t(3)));
    // With multiple selection off, select replaces the earlier choice instead of adding to it.
    EXPECT_EQ(grid_->selectedTiles(), ids({3}));
}

TEST_F(GridTest, SingleSelectTapReplacesTheSelection) {
    load(9);
    grid_->setMultiSelect(false);
    tap(centreOf(0));
    tap(centreOf(4));
    EXPECT_EQ(grid_->selectedTiles(), ids({4}));
    // Each entry is the number selected when the tap is told. The tap on cell 4 also reports 0, so
    // the old selection of cell 0 was dropped before the source heard of the tap.
    EXPECT_EQ(source_->singleTaps, (std::vector<int>{0, 0}));
    // The only selected tile, tapped again, is deselected and the clearing told.
    tap(centreOf(4));
    EXPECT_TRUE(grid_->selectedTiles().empty());
    EXPECT_EQ(source_->singleTaps, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(source_->cleared, 1);
}

TEST_F(GridTest, MultipleSelectTapsCountTheSelectionBefore) {
    load(9);
    tap(centreOf(0));
    tap(centreOf(1));
    // Here the second tap reports 1, as cell 0 stays selected.
    EXPECT_EQ(source_->singleTaps, (std::vector<int>{0, 1}));
    EXPECT_EQ(grid_->selectedTiles(), ids({0, 1}));
    EXPECT_EQ(source_->cleared, 0);
}

TEST_F(GridTest, TapOnAFolderIsHandedOver) {
    source_->folders = {2};
    load(9);
    tap(centreOf(2));
    // A tile that cannot be selected goes to the source through its own call, so a folder can be
    // acted on without touching the selection.
    EXPECT_EQ(source_->nonSelectableTaps, (std::vector<int>{2}));
    EXPECT_TRUE(source_->singleTaps.empty());
    EXPECT_TRUE(grid_->selectedTiles().empty());
}

TEST_F(GridTest, TapOnEmptySpaceClearsOnlyWhenAsked) {
    load(7);
    // Tile 0 ends at 90 and the next column and row start at 110, so 95 lies in the gap both ways.
    const cg::Point gap(95, 95);  // between tiles
    tap(gap);
    EXPECT_EQ(source_->cleared, 1);  // even with nothing selected
    grid_->select(ns::Variant(std::int64_t(3)));
    grid_->setTappingOffTileClearsSelection(false);
    tap(gap);
    // With the setting off the tap neither clears the selection nor tells the source, so the count
    // stays at 1.
    EXPECT_EQ(source_->cleared, 1);
    EXPECT_EQ(grid_->selectedTiles(), ids({3}));
    grid_->setTappingOffTileClearsSelection(true);
    // With seven tiles, a cell inside the grid but past the last tile counts as empty space just
    // like a gap.
    tap(centreOf(8));  // the empty cell
    EXPECT_EQ(source_->cleared, 2);
    EXPECT_TRUE(grid_->selectedTiles().empty());
}

TEST_F(GridTest, DoubleTapTogglesEverythingSelectableWhenTheSourceAgrees) {
    // Folders are named before loading because the selectable tiles are counted during the reload:
    // six tiles less one folder leave five.
    source_->folders = {0};
    source_->answersDoubleTap = true;
    load(6);
    EXPECT_EQ(grid_->selectableItemCount(), 5u);
    doubleTap(centreOf(1));
    EXPECT_EQ(grid_->selectedTiles(), ids({1, 2, 3, 4, 5}));
    EXPECT_TRUE(grid_->isAllSelected());
    EXPECT_EQ(source_->doubleTapActions, 1);
    // The first tap of a pair must not be told as a single tap, which is why single taps wait for
    // the double tap to fail.
    EXPECT_TRUE(source_->singleTaps.empty());
    doubleTap(centreOf(0));  // on the folder: toggles, but the action is for selectable tiles only
    EXPECT_TRUE(grid_->selectedTiles().empty());
    EXPECT_EQ(source_->doubleTapActions, 1);

    // The source still answers, but with no, and the toggle must then leave the empty selection
    // alone.
    source_->doubleTapAnswer = false;
    doubleTap(centreOf(1));
    EXPECT_TRUE(grid_->selectedTiles().empty());
}

TEST_F(GridTest, DoubleTapIsIgnoredWithoutTheSourcesAnswer) {
    load(6);
    doubleTap(centreOf(1));
    EXPECT_TRUE(grid_->selectedTiles().empty());
    EXPECT_EQ(source_->doubleTapActions, 0);
}

TEST_F(GridTest, SingleSelectionHasNoDoubleTap) {
    source_->answersDoubleTap = true;
    load(6);
    grid_->setMultiSelect(false);
    doubleTap(centreOf(1));
    // Two single taps on one tile: selected, then deselected.
    EXPECT_EQ(source_->singleTaps, (std::vector<int>{0, 1}));
    EXPECT_TRUE(grid_->selectedTiles().empty());
    // Turning multiple selection on again must bring the double tap back, not leave it off for
    // good.
    grid_->setMultiSelect(true);
    doubleTap(centreOf(1));
    EXPECT_EQ(grid_->selectedTiles().size(), 6u);
}

TEST_F(GridTest, LongPress) {
    source_->folders = {0};
    load(6);
    longPress(centreOf(0));  // a folder: only told
    EXPECT_EQ(source_->holdReleases, 1);
    EXPECT_TRUE(grid_->selectedTiles().empty());
    longPress(centreOf(3));
    EXPECT_EQ(grid_->selectedTiles(), ids({3}));
    EXPECT_EQ(source_->holdReleases, 2);
    longPress(centreOf(3));
    EXPECT_TRUE(grid_->selectedTiles().empty());
    // Deselecting the last tile by a long press is told as a clearing, as it is for a tap.
    EXPECT_EQ(source_->cleared, 1);
    // The centre of cell 8, which is empty with six tiles. A hold there has its own call and does
    // not count among the releases on tiles.
    longPress({250, 250});
    EXPECT_EQ(source_->holdsOnEmptySpace, 1);
    // Lifting the finger after a hold must not also be told as a tap, or the press would toggle
    // the tile twice.
    EXPECT_TRUE(source_->singleTaps.empty());
}

TEST_F(GridTest, CommonInitialisation) {
    EXPECT_EQ(grid_->accessibilityLabel(), "FilePickerGridView");
    EXPECT_TRUE(grid_->multiSelect());
    EXPECT_TRUE(grid_->tappingOffTileClearsSelection());
    EXPECT_TRUE(grid_->canCancelContentTouches());
    EXPECT_EQ(grid_->longPressGesture()->minimumPressDuration(), 0.3);
    EXPECT_EQ(grid_->doubleTapGesture()->numberOfTapsRequired(), 2);
    const auto& attached = grid_->gestureRecognizers();
    EXPECT_NE(std::find(attached.begin(), attached.end(), grid_->doubleTapGesture()), attached.end());
    // Switching to single selection detaches the double-tap recogniser, so taps are then told
    // without a double tap to wait for.
    grid_->setMultiSelect(false);
    EXPECT_EQ(std::find(grid_->gestureRecognizers().begin(), grid_->gestureRecognizers().end(),
                        grid_->doubleTapGesture()),
              grid_->gestureRecognizers().end());
}

}  // namespace
