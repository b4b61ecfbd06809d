/*
 * Runs a KPXGridView in a headless window against a scripted source and checks its layout, tile
 * reuse, touches and selection. One source object both supplies the tiles and receives the touch
 * callbacks, and it logs what the grid asks and reports. The cell count and the metrics go into
 * the grid, whose layout pass then asks for tiles; the results are read from those logs and from
 * the tiles themselves. Tests call layoutIfNeeded after a change that needs tiles, and step the
 * host's clock after a touch, before they look at the logs.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_grid_view.h"
#include "platform/foundation/format.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/button.h"

namespace {

// Each dequeue in the source passes this same object. The reuse cache does not match a copy with
// equal text, so a string built on the spot would find no tile.
const std::string kTileKind = "TestTile";

// The source writes a new id when it hands a reused tile out for another cell, and record logs the
// id held at that moment. An entry therefore names the cell the tile stood for when it changed its
// look, not the one it stands for now.
struct Tile : KPXGridViewTile {
    ns::Variant id;
    // Points into the source's tileLog, so the source has to outlive a tile that still records.
    // Null switches recording off.
    std::vector<std::string>* log = nullptr;
    bool cacheable = true;
    ns::Variant identifier() const override { return id; }
    void showTileAsSelected() override { record("selected"); }
    void showTileAsNormal() override { record("normal"); }
    bool shouldTileBeCached() const override { return cacheable; }
    void record(const std::string& what) {
        if (log) log->push_back(ns::format("%@ %s", id.stringValue("nil"), what.c_str()));
    }
};

struct GridSource : KPXGridViewDelegate {
    std::int32_t count = 0;
    std::int32_t nilAt = -1;  // a cell that answers nil although it exists
    bool allow = true;
    bool withIdentifiers = true;
    // Holds each cell number the grid asks for, including those answered with null, so a test can
    // see how far a layout pass went.
    std::vector<std::int32_t> asked;
    std::vector<std::string> calls;
    std::vector<std::string> tileLog;
    // The tile last given out for a cell. Entries stay when a tile goes to the cache, so after
    // reuse two cells can point to the same tile.
    std::map<std::int32_t, std::shared_ptr<Tile>> made;

    std::int32_t getNumberOfTiles(KPXGridView&) override { return count; }
    KPXGridViewTilePtr getTileViewTileForCell(KPXGridView& grid, std::int32_t cell) override {
        asked.push_back(cell);
        if (cell >= count || cell == nilAt) return nullptr;
        // An empty cache or a tile of another class both leave this null, and a new tile is made.
        // A reused tile still carries its old id, so id and log are set in either case.
        auto tile = std::dynamic_pointer_cast<Tile>(grid.dequeueReusableTileWithIdentifier(kTileKind));
        if (!tile) tile = std::make_shared<Tile>();
        tile->id = withIdentifiers ? ns::Variant(ns::format("c%d", cell)) : ns::Variant();
        tile->log = &tileLog;
        made[cell] = tile;
        return tile;
    }
    bool allowSelection(KPXGridViewTile&) override {
        calls.push_back("allow");
        return allow;
    }
    // The first argument is the number of tiles selected before the tap: 0 for a first tap, 1 when
    // another tile is already selected.
    void singleTapOnTileActionTapLocationTappedTile(std::int32_t before, cg::Point, KPXGridViewTile& t) override {
        calls.push_back(ns::format("tapOnTile %d %@", before, t.identifier().stringValue()));
    }
    void tapHoldReleaseOnTileAction() override { calls.push_back("hold"); }
    void selectionClearedAction() override { calls.push_back("cleared"); }
    void singleTapActionTappedTile(cg::Point, KPXGridViewTile* t) override {
        calls.push_back(t ? "tap " + t->identifier().stringValue("nil") : std::string("tap none"));
    }
};

// The defaults put a 200 point tile in a 220 point pitch, which leaves a gap of 20 between
// neighbours. Columns are fixed and the rows follow from the cell count.
KPXGridViewMetrics columns(std::int32_t n, float pitch = 220, std::int32_t tile = 200) {
    KPXGridViewMetrics m;
    m.variableRows = true;
    m.gridColumns = n;
    m.gridLeftRightBorder = 20;
    m.gridTopBottomBorder = 30;
    m.tileWidth = m.tileHeight = tile;
    m.columnWidth = m.rowHeight = pitch;
    return m;
}

class GridView : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow({0, 0, 768, 1024});
        grid = KPXGridView::make({0, 0, 700, 700});
        source = std::make_shared<GridSource>();
        grid->setDataSource(source);
        window->addSubview(grid);
    }
    // The count has to be set first, because setGridMetrics already works out the content size
    // from it.
    void load(std::int32_t count, KPXGridViewMetrics m = columns(3)) {
        source->count = count;
        grid->setGridMetrics(m);
        grid->layoutIfNeeded();
    }
    std::vector<std::int32_t> shownCells() const {
        std::vector<std::int32_t> cells;
        // Being in the container is not enough. After reuse the entries for cells 0 and 4 can be
        // one tile, and its id says which of the two it shows now.
        for (const auto& [cell, tile] : source->made)
            if (tile->superview() == grid->tileContainerView() && tile->id == ns::Variant(ns::format("c%d", cell)))
                cells.push_back(cell);
        return cells;
    }
    cg::Point centreOf(std::int32_t cell) const {
        // The frame is in the container's coordinates, but the container starts at the grid's
        // origin, so the grid can convert the point. The null target gives window coordinates,
        // which host.tap takes.
        const cg::Rect f = source->made.at(cell)->frame();
        return grid->convertPointToView({f.midX(), f.midY()}, nullptr);
    }

    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<KPXGridView> grid;
    std::shared_ptr<GridSource> source;
};

TEST_F(GridView, ContentSizeFollowsTheCellCountAndTheFixedDimension) {
    const struct { std::int32_t cells; KPXGridViewMetrics m; std::int32_t margin; cg::Size size; std::int32_t rows, cols; } cases[] = {
        {7, columns(3), 50, {680, 750}, 3, 3},
        {0, columns(3), 50, {680, 50}, 0, 3},
        // A fixed dimension of 0 counts as one column instead of dividing by zero.
        {2, columns(0), 0, {240, 480}, 2, 1},
        {2, columns(-4), 0, {240, 480}, 2, 1},
    };
    // A side is two borders plus the pitches, less the gap after the last tile. Seven cells in
    // three columns need 3 rows: 60 + 660 - 20 = 700, and the margin of 50 makes 750. With no
    // cells the borders drop out too and only the margin is left.
    for (const auto& c : cases) {
        source->count = c.cells;
        grid->setExtraBottomMargin(c.margin);
        grid->setGridMetrics(c.m);
        EXPECT_EQ(grid->contentSize(), c.size) << c.cells;
        EXPECT_EQ(grid->tileContainerView()->frame(), cg::Rect(0, 0, c.size.width, c.size.height));
        EXPECT_EQ(grid->gridMetrics().gridRows, c.rows);
        EXPECT_EQ(grid->gridMetrics().gridColumns, c.cols);
    }
    // A strip with fixed rows grows sideways; 0 rows count as one.
    KPXGridViewMetrics strip = columns(0);
    strip.variableRows = false;
    strip.gridRows = 0;
    // Three cells in one row give 40 + 660 - 20 = 680 across and 60 + 220 - 20 = 260 down.
    source->count = 3;
    grid->setExtraBottomMargin(0);
    grid->setGridMetrics(strip);
    EXPECT_EQ(grid->gridMetrics().gridColumns, 3);
    EXPECT_EQ(grid->contentSize(), cg::Size(680, 260));
}

TEST_F(GridView, NonPositivePitchLaysOutNothing) {
    load(5, columns(2, 0));
    EXPECT_TRUE(shownCells().empty());
    EXPECT_TRUE(source->asked.empty());
}

TEST_F(GridView, OnlyTheVisibleBlockIsAskedAndNewCellsOnEachScroll) {
    // With a top border of 20, rows start at 20, 240, 460 and 680, so a height of 700 just reaches
    // row 3.
    KPXGridViewMetrics m = columns(1);
    m.gridTopBottomBorder = 20;
    grid->setFrame({0, 0, 300, 700});
    load(10, m);
    EXPECT_EQ(source->asked, (std::vector<std::int32_t>{0, 1, 2, 3}));
    source->asked.clear();
    grid->setContentOffset({0, 300});
    grid->layoutIfNeeded();
    // y 300 to 1000: rows 1 to 4; only row 4 is new, row 0 went to the cache.
    EXPECT_EQ(source->asked, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(shownCells(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(source->made.at(4).get(), source->made.at(0).get()) << "the tile of row 0 was reused";
}

TEST_F(GridView, LastRowStopsAtTheFirstNilTile) {
    grid->setFrame({0, 0, 700, 1000});
    load(7);
    // Seven cells leave two places free in the third row. The grid asks for cell 7, gets null and
    // stops, so cell 8 is not asked for.
    EXPECT_EQ(source->asked, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(shownCells().size(), 7u);
}

TEST_F(GridView, NilInTheMiddleHidesLaterCellsUntilReload) {
    grid->setFrame({0, 0, 700, 1000});
    source->nilAt = 2;
    load(7);
    EXPECT_EQ(shownCells(), (std::vector<std::int32_t>{0, 1}));
    // A second pass over the same block does not ask again, so it cannot fill the gap; reloadData
    // below makes the grid start over.
    grid->setNeedsLayout();
    grid->layoutIfNeeded();
    EXPECT_EQ(shownCells(), (std::vector<std::int32_t>{0, 1})) << "the block did not change";
    source->nilAt = -1;
    grid->reloadData();
    grid->layoutIfNeeded();
    EXPECT_EQ(shownCells().size(), 7u);
}

TEST_F(GridView, NewGridCountsCellZeroAsShownUntilItsFirstReload) {
    auto fresh = KPXGridView::make({0, 0, 700, 700});
    auto s = std::make_shared<GridSource>();
    s->count = 3;
    fresh->setDataSource(s);
    fresh->layoutIfNeeded();
    EXPECT_TRUE(s->asked.empty());
    fresh->setGridMetrics(columns(3));
    fresh->layoutIfNeeded();
    EXPECT_EQ(s->asked, (std::vector<std::int32_t>{0, 1, 2}));
}

TEST_F(GridView, ReuseCacheIsKeyedByTheIdentifierObject) {
    load(3);
    // No layout follows, so the three tiles stay in the cache instead of being handed out again.
    grid->reloadData();
    EXPECT_EQ(grid->cachedTileCount(), 3u);
    const std::string sameText = kTileKind;
    // The miss also empties the cache, as the count of 0 shows.
    EXPECT_EQ(grid->dequeueReusableTileWithIdentifier(sameText), nullptr);
    EXPECT_EQ(grid->cachedTileCount(), 0u);
    source->made.at(0)->cacheable = false;
    grid->queueReusableTile(source->made.at(0));
    EXPECT_EQ(grid->cachedTileCount(), 0u) << "a tile that refuses caching is dropped";
}

TEST_F(GridView, TapSelectionCalls) {
    load(3);
    host.tap(window, centreOf(0));
    host.step(0.5);
    EXPECT_EQ(source->calls, (std::vector<std::string>{"allow", "tapOnTile 0 c0", "tap c0"}));
    EXPECT_EQ(grid->selectedTiles(), (std::vector<ns::Variant>{"c0"}));

    source->calls.clear();
    source->allow = false;
    // c0 is still selected, so the count before this tap is 1 and no clearing is reported.
    host.tap(window, centreOf(1));
    host.step(0.5);
    EXPECT_EQ(source->calls, (std::vector<std::string>{"allow", "tapOnTile 1 c1", "tap c1"}))
        << "a refused tile still gets both tap calls";

    grid->clearTileSelectionSet();
    source->calls.clear();
    // The same refused tap with nothing selected leaves the selection empty, and this time that is
    // reported as cleared.
    host.tap(window, centreOf(1));
    host.step(0.5);
    EXPECT_EQ(source->calls, (std::vector<std::string>{"allow", "tapOnTile 0 c1", "cleared", "tap c1"}));

    source->allow = true;
    grid->toggleTileInSelectionSet(source->made.at(2).get());
    source->calls.clear();
    // The three columns end at x 680, so 690 lies beside the tiles.
    host.tap(window, grid->convertPointToView({690, 600}, nullptr));
    host.step(0.5);
    EXPECT_EQ(source->calls, (std::vector<std::string>{"cleared", "tap none"}));
    EXPECT_TRUE(grid->selectedTiles().empty());
}

TEST_F(GridView, TileWithoutIdentifierIsOnlyReportedAsTapped) {
    source->withIdentifiers = false;
    load(1);
    host.tap(window, centreOf(0));
    host.step(0.5);
    EXPECT_EQ(source->calls, (std::vector<std::string>{"tap nil"}));
}

TEST_F(GridView, LongPressActsWhenItBegins) {
    load(3);
    auto touch = host.touchDown(window, centreOf(1));
    // The finger is still down when the calls are checked. A hold selects like a tap, but reports
    // "hold" in place of tapOnTile.
    host.step(0.35);
    EXPECT_EQ(source->calls, (std::vector<std::string>{"allow", "hold", "tap c1"}));
    host.touchUp(touch);
    host.step(0.5);
    EXPECT_EQ(source->calls.size(), 3u) << "nothing more on release";
    EXPECT_EQ(grid->selectedTiles(), (std::vector<ns::Variant>{"c1"}));
}

TEST_F(GridView, ButtonInsideATileReachesNeitherRecogniser) {
    load(1);
    auto button = std::make_shared<ui::Button>(cg::Rect{50, 50, 100, 100});
    int pressed = 0;
    button->addAction([&](ui::Control&) { ++pressed; }, ui::ControlEventTouchUpInside);
    source->made.at(0)->addSubview(button);
    host.tap(window, button->convertPointToView({50, 50}, nullptr));
    host.step(0.5);
    // Held for 0.5 seconds, longer than the 0.35 that sets off the long press in
    // LongPressActsWhenItBegins.
    auto touch = host.touchDown(window, button->convertPointToView({50, 50}, nullptr));
    host.step(0.5);
    host.touchUp(touch);
    host.step(0.5);
    EXPECT_TRUE(source->calls.empty());
    EXPECT_GE(pressed, 1);
}

TEST_F(GridView, MultiSelectOffKeepsOneAndClearsTwo) {
    load(3);
    grid->toggleTileInSelectionSet(source->made.at(0).get());
    grid->setMultiSelect(false);
    EXPECT_EQ(grid->selectedTiles().size(), 1u);
    grid->setMultiSelect(true);
    grid->toggleTileInSelectionSet(source->made.at(1).get());
    source->tileLog.clear();
    // With two tiles selected there is no single one to keep, so both are dropped and shown as
    // normal.
    grid->setMultiSelect(false);
    EXPECT_TRUE(grid->selectedTiles().empty());
    EXPECT_EQ(source->tileLog, (std::vector<std::string>{"c0 normal", "c1 normal"}));
    // With one selection only, selecting another replaces it.
    grid->selectTileSelect(source->made.at(2).get(), true);
    grid->selectTileSelect(source->made.at(0).get(), true);
    EXPECT_EQ(grid->selectedTiles(), (std::vector<ns::Variant>{"c0"}));
}

TEST_F(GridView, TilesScrollingOutAreNormalAndComeBackSelected) {
    KPXGridViewMetrics m = columns(1);
    grid->setFrame({0, 0, 300, 500});
    load(10, m);
    grid->toggleTileInSelectionSet(source->made.at(0).get());
    source->tileLog.clear();
    grid->setContentOffset({0, 1500});
    grid->layoutIfNeeded();
    // The entry must carry c0, so the tile has to change its look before reuse gives it another
    // id.
    EXPECT_EQ(source->tileLog.front(), "c0 normal") << "shown normal before it is cached";
    source->tileLog.clear();
    grid->setContentOffset({0, 0});
    grid->layoutIfNeeded();
    // Selection belongs to the identifier, not to the tile object: cell 0 may come back in a
    // different tile and is still shown as selected.
    EXPECT_NE(std::find(source->tileLog.begin(), source->tileLog.end(), "c0 selected"), source->tileLog.end());
}

}  // namespace
