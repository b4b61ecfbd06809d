/*
 * Drives a 300 by 200 point TableView in a headless window and checks its row geometry, cell
 * reuse, scrolling, selection and editing layout. One Rows object serves as both data source and
 * delegate, so a test sets up its rows there, makes the table load them and then compares the
 * table's answers with the log and counters Rows keeps. Rows are 44 points high unless a test
 * gives them a height, and most expected numbers follow from that. The table sits at the window's
 * origin, so a tap's window coordinates are also table coordinates while the table is unscrolled.
 */
#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "platform/uikit/tests/table_view_test_support.h"

namespace {

using namespace ui;
using tabletest::Rows;
using tabletest::names;
using tabletest::shownNames;

class TableViewTest : public ::testing::Test {
protected:
    // Nothing is loaded here: a test fills the sections first and then calls reloadData, or relies
    // on the first query to load them.
    void SetUp() override {
        window = host.makeWindow({0, 0, 400, 400});
        table = std::make_shared<TableView>(cg::Rect{0, 0, 300, 200});
        rows = std::make_shared<Rows>();
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
    }
    host::HeadlessHost host;
    std::shared_ptr<Window> window;
    TableViewPtr table;
    std::shared_ptr<Rows> rows;
};

TEST_F(TableViewTest, ShowsOnlyTheRowsInSightAndReusesTheirCells) {
    rows->sections = {names("r", 100)};
    table->reloadData();
    EXPECT_EQ(table->contentSize(), (cg::Size{300, 4400}));
    // 200 / 44 is about 4.5, so the fifth row shows in part and needs a cell too.
    EXPECT_EQ(shownNames(*table), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));
    EXPECT_EQ(rows->cellsMade, 5);
    // Steps of 20 are shorter than a row, so rows enter and leave one at a time and a pooled cell
    // can serve the next row. At offset 40 the view spans 40 to 240 and touches rows 0 to 5, which
    // is where the sixth cell comes from.
    for (int y = 0; y <= 2000; y += 20) {
        table->setContentOffset({0, static_cast<double>(y)});
        table->layoutIfNeeded();
    }
    // The loop ends at 2000: row 45 starts at 1980 and is cut by the top edge, and row 49 ends
    // exactly at 2200, the bottom edge.
    EXPECT_EQ(shownNames(*table), (std::vector<std::string>{"r45", "r46", "r47", "r48", "r49"}));
    EXPECT_LE(rows->cellsMade, 6);  // one more at most, while a row straddles each edge
    // A row that exists but is out of sight has no cell, so callers must expect null here.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), nullptr);
    auto cell = table->cellForRowAtIndexPath({0, 46});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->frame(), (cg::Rect{0, 46 * 44, 300, 44}));
    EXPECT_EQ(table->indexPathForCell(*cell), (IndexPath{0, 46}));
    // Cells in the table are the visible ones; the pooled ones are out of the view.
    int cellViews = 0;
    for (auto& v : table->subviews()) cellViews += std::dynamic_pointer_cast<TableViewCell>(v) != nullptr;
    EXPECT_EQ(cellViews, 5);
}

TEST_F(TableViewTest, DequeueGivesBackOnlyCellsOfThatIdentifierPreparedForReuse) {
    rows->sections = {names("r", 10)};
    table->reloadData();
    table->selectRowAtIndexPath({0, 4}, false, TableViewScrollPosition::None);
    // Without this check, the expectation below that the reused cell is unselected could pass with
    // no row ever having been selected.
    ASSERT_TRUE(table->cellForRowAtIndexPath({0, 4})->isSelected());
    table->setFrame({0, 0, 300, 50});  // rows 2 to 4 go out of sight, the selected one last
    table->layoutIfNeeded();
    // The pool does hold cells at this point, as the next dequeue shows, so null means that the
    // identifier did not match.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Other"), nullptr);
    auto reused = table->dequeueReusableCellWithIdentifier("Row");
    ASSERT_NE(reused, nullptr);
    EXPECT_FALSE(reused->isSelected());
    // A dequeued cell belongs to no view until it is placed again.
    EXPECT_EQ(reused->superview(), nullptr);
}

TEST_F(TableViewTest, HeightsPlaceRowsAcrossSections) {
    // The empty middle section takes no height: a covers 0 to 44, b 44 to 144, c 144 to 154 and d
    // 154 to 198.
    rows->sections = {{"a", "b"}, {}, {"c", "d"}};
    rows->heights = {{"b", 100}, {"c", 10}};
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(1), 0);
    // The table has to answer for a missing section by itself, because Rows indexes its sections
    // without a bounds check.
    EXPECT_EQ(table->numberOfRowsInSection(7), 0);
    EXPECT_EQ(table->contentSize().height, 44 + 100 + 10 + 44);
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 1}), (cg::Rect{0, 154, 300, 44}));
    struct Case {
        double y;
        std::optional<IndexPath> expected;
    };
    // A row owns its top edge but not its bottom edge: 143.9 is still b, while 144 is already c,
    // past the empty section. 198 is the end of the content and hits nothing.
    for (const auto& c : std::vector<Case>{{0, IndexPath{0, 0}},
                                           {143.9, IndexPath{0, 1}},
                                           {144, IndexPath{2, 0}},
                                           {197, IndexPath{2, 1}},
                                           {198, std::nullopt},
                                           {-1, std::nullopt}})
        EXPECT_EQ(table->indexPathForRowAtPoint({10, c.y}), c.expected) << c.y;
    EXPECT_EQ(shownNames(*table), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(TableViewTest, ScrollToRowPlacesItAsAsked) {
    rows->sections = {names("r", 50)};
    table->reloadData();
    struct Case {
        TableViewScrollPosition position;
        double start;
        int row;
        double expected;
    };
    // Row 10 covers 440 to 484 in a view 200 high. Middle puts the row's centre, 462, 100 points
    // below the top, giving 362. None aligns the nearer edge: the bottom when the row lies below
    // the view, the top when it lies above, and no movement when it is wholly inside.
    const std::vector<Case> cases = {
        {TableViewScrollPosition::Top, 0, 10, 440},
        {TableViewScrollPosition::Middle, 0, 10, 440 + 22 - 100},
        {TableViewScrollPosition::Bottom, 0, 10, 484 - 200},
        {TableViewScrollPosition::None, 0, 10, 484 - 200},  // the least movement
        {TableViewScrollPosition::None, 430, 10, 430},       // already in sight
        {TableViewScrollPosition::None, 1000, 10, 440},
        {TableViewScrollPosition::Top, 0, 49, 2200 - 200},   // never past the end
        {TableViewScrollPosition::Top, 300, 99, 300},        // no such row
    };
    for (const auto& c : cases) {
        // Each case sets its own start, so it does not depend on where the one before it ended.
        table->setContentOffset({0, c.start});
        table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.expected) << c.row << " from " << c.start;
    }
    table->setContentOffset({0, 0});
    table->scrollToRowAtIndexPath({0, 30}, TableViewScrollPosition::Top, true);
    // An animated scroll only advances with the host's clock, so the offset is read after stepping
    // it.
    host.step(1);
    EXPECT_EQ(table->contentOffset().y, 30 * 44);
    EXPECT_NE(table->cellForRowAtIndexPath({0, 30}), nullptr);
}

TEST_F(TableViewTest, TapSelectsAndTheDelegateHearsInOrder) {
    rows->sections = {{"a", "b", "c"}};
    table->reloadData();
    table->layoutIfNeeded();
    host.tap(window, {100, 20});
    EXPECT_EQ(rows->take(), (std::vector<std::string>{"willSelect 0:0", "didSelect 0:0"}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isSelected());
    // y 100 falls in row 2, which covers 88 to 132. The old row is given up between the new row's
    // will and did calls.
    host.tap(window, {100, 100});
    EXPECT_EQ(rows->take(),
              (std::vector<std::string>{"willSelect 0:2", "willDeselect 0:0", "didDeselect 0:0", "didSelect 0:2"}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 2}}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isSelected());

    // A refusal ends the sequence right after willSelect, so the old row is neither told to
    // deselect nor loses its selection.
    rows->refuseSelectionOf = "b";
    host.tap(window, {100, 60});
    EXPECT_EQ(rows->take(), (std::vector<std::string>{"willSelect 0:1"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    host.tap(window, {100, 180});  // below the rows
    EXPECT_TRUE(rows->take().empty());
}

TEST_F(TableViewTest, MultipleSelectionTogglesRows) {
    rows->sections = {{"a", "b", "c"}};
    table->setAllowsMultipleSelection(true);
    table->reloadData();
    table->layoutIfNeeded();
    host.tap(window, {100, 20});
    host.tap(window, {100, 60});
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 0}, {0, 1}}));
    // In this mode a second tap on a selected row deselects it, and the other selected rows are
    // left alone.
    host.tap(window, {100, 20});
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(rows->log.back(), "didDeselect 0:0");
}

TEST_F(TableViewTest, SelectionFollowsTheModeItIsAllowedIn) {
    rows->sections = {{"a", "b"}};
    table->reloadData();
    table->layoutIfNeeded();
    struct Case {
        bool allows, duringEditing, editing, selects;
    };
    // Outside editing the first flag decides; during editing only the second does, so the last row
    // selects even though ordinary selection is off.
    for (const auto& c : std::vector<Case>{{true, false, false, true},
                                           {false, false, false, false},
                                           {true, false, true, false},
                                           {false, true, true, true}}) {
        // The first case leaves row 0 selected. Clearing it lets the next case show that its own
        // tap did nothing.
        table->deselectRowAtIndexPath({0, 0}, false);
        table->setAllowsSelection(c.allows);
        table->setAllowsSelectionDuringEditing(c.duringEditing);
        table->setEditing(c.editing);
        host.tap(window, {100, 20});
        EXPECT_EQ(table->indexPathForSelectedRow().has_value(), c.selects)
            << c.allows << c.duringEditing << c.editing;
    }
}

TEST_F(TableViewTest, DraggingTheTableDoesNotSelect) {
    rows->sections = {names("r", 30)};
    table->reloadData();
    table->layoutIfNeeded();
    host.drag(window, {100, 150}, {100, 20});
    EXPECT_GT(table->contentOffset().y, 0);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // The touch goes down on a row before it turns into a scroll, so a highlight left behind would
    // show here.
    for (auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isHighlighted());
}

TEST_F(TableViewTest, ReloadDataForgetsSelectionAndStaysWithinTheRows) {
    rows->sections = {names("r", 30)};
    table->reloadData();
    // Bottom puts the end of row 20, at 924, on the view's lower edge, so the offset is 724. The
    // shorter data below cannot reach that far.
    table->selectRowAtIndexPath({0, 20}, false, TableViewScrollPosition::Bottom);
    EXPECT_EQ(table->contentOffset().y, 21 * 44 - 200);
    rows->sections = {names("s", 5)};
    table->reloadData();
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_EQ(table->contentOffset().y, 20);  // 5 × 44 − 200
    EXPECT_EQ(shownNames(*table), (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4"}));
}

TEST_F(TableViewTest, DataIsLoadedOnFirstUse) {
    rows->sections = {{"a", "b"}};
    // This table is in no window and never gets reloadData; asking for a row count or for the
    // visible cells is enough to load it.
    auto fresh = std::make_shared<TableView>(cg::Rect{0, 0, 300, 200});
    fresh->setDataSource(rows);
    EXPECT_EQ(fresh->numberOfRowsInSection(0), 2);
    EXPECT_EQ(shownNames(*fresh), (std::vector<std::string>{"a", "b"}));
}

TEST_F(TableViewTest, CellLeavesRoomForItsEditingControls) {
    rows->sections = {{"a", "b"}};
    rows->movable = {"a"};
    table->reloadData();
    // Both cells ask for a reorder control when they are made, so the difference between them
    // comes from the movable list alone.
    auto a = table->cellForRowAtIndexPath({0, 0});
    auto b = table->cellForRowAtIndexPath({0, 1});
    EXPECT_FALSE(a->isShowingReorderControl());
    table->setEditing(true);
    // The content view's width is settled by the cell's own layout, so it runs before the frames
    // are read.
    a->layoutIfNeeded();
    b->layoutIfNeeded();
    EXPECT_TRUE(a->isEditing());
    EXPECT_TRUE(a->isShowingReorderControl());
    EXPECT_FALSE(b->isShowingReorderControl());
    EXPECT_EQ(a->contentView()->frame().size.width, 300 - TableViewCellReorderControl::kWidth);
    EXPECT_EQ(b->contentView()->frame().size.width, 300);  // no editing style, so no indent
    table->setEditing(false);
    EXPECT_FALSE(a->isShowingReorderControl());
}

}  // namespace
