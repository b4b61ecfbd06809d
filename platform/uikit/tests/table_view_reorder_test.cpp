#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "platform/uikit/tests/table_view_test_support.h"

namespace {

using namespace ui;
using tabletest::Rows;
using tabletest::shownNames;
using Names = std::vector<std::string>;

// Rows a to c may move; d, like a fixed bottom row, may not.
class TableViewReorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow({0, 0, 400, 400});
        table = std::make_shared<TableView>(cg::Rect{0, 0, 300, 300});
        rows = std::make_shared<Rows>();
        rows->sections = {{"a", "b", "c", "d"}};
        rows->movable = {"a", "b", "c"};
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        table->reloadData();
        table->setEditing(true);
        host.step(0.1);
        rows->take();
    }
    // Drags the reorder control of a row by dy points, slowly.
    void dragRow(int row, double dy, bool lift = true) {
        cg::Point p{300 - TableViewCellReorderControl::kWidth / 2, row * 44.0 + 22};
        auto t = host.touchDown(window, p);
        for (int i = 1; i <= 10; ++i) {
            host.touchMove(t, {p.x, p.y + dy * i / 10});
            host.step(0.02);
        }
        if (lift) host.touchUp(t);
        else host.touchCancel(t);
        host.step(0.5);
    }
    host::HeadlessHost host;
    std::shared_ptr<Window> window;
    TableViewPtr table;
    std::shared_ptr<Rows> rows;
};

TEST_F(TableViewReorderTest, DraggingTheControlMovesTheRowAndTellsTheDataSource) {
    struct Case {
        int row;
        double dy;
        Names log;
        Names order;
    };
    const std::vector<Case> cases = {
        {0, 90, {"move 0:0 0:2"}, {"b", "c", "a", "d"}},
        {2, -60, {"move 0:2 0:1"}, {"a", "c", "b", "d"}},
        {1, 10, {}, {"a", "b", "c", "d"}},           // not far enough to pass a neighbour
        {0, 60, {"move 0:0 0:1"}, {"b", "a", "c", "d"}},
    };
    for (const auto& c : cases) {
        rows->sections = {{"a", "b", "c", "d"}};
        table->reloadData();
        table->layoutIfNeeded();
        rows->take();
        dragRow(c.row, c.dy);
        EXPECT_EQ(rows->take(), c.log) << c.row << " by " << c.dy;
        EXPECT_EQ(rows->sections[0], c.order);
        EXPECT_EQ(shownNames(*table), c.order);  // the table shows the move without a reload
        for (auto& cell : table->visibleCells())
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(*table->indexPathForCell(*cell)));
        EXPECT_EQ(table->contentOffset().y, 0);  // the drag moved the row, not the table
    }
}

TEST_F(TableViewReorderTest, TheDelegateChoosesTheTarget) {
    // As a fixed last row would: a proposal on an immovable row steps back toward the source.
    rows->target = [this](const IndexPath& from, const IndexPath& proposed) {
        IndexPath p = proposed;
        while (std::find(rows->movable.begin(), rows->movable.end(), rows->name(p)) == rows->movable.end())
            p.row += from.row < p.row ? -1 : 1;
        return p;
    };
    dragRow(0, 200);  // down past the last row
    EXPECT_EQ(rows->take(), (Names{"move 0:0 0:2"}));
    EXPECT_EQ(shownNames(*table), (Names{"b", "c", "a", "d"}));
}

TEST_F(TableViewReorderTest, ACancelledDragPutsTheRowBack) {
    dragRow(0, 90, false);
    EXPECT_TRUE(rows->take().empty());
    EXPECT_EQ(shownNames(*table), (Names{"a", "b", "c", "d"}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->frame(), (cg::Rect{0, 0, 300, 44}));
    EXPECT_FALSE(table->isReordering());
}

TEST_F(TableViewReorderTest, SelectionMovesWithItsRow) {
    table->selectRowAtIndexPath({0, 0}, false, TableViewScrollPosition::None);
    dragRow(0, 90);
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 2}}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
}

TEST_F(TableViewReorderTest, RowsMoveBetweenSections) {
    rows->sections = {{"a", "b"}, {"c", "d"}};
    table->reloadData();
    table->layoutIfNeeded();
    rows->take();
    dragRow(0, 120);
    EXPECT_EQ(rows->take(), (Names{"move 0:0 1:1"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    EXPECT_EQ(shownNames(*table), (Names{"b", "c", "a", "d"}));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}), (cg::Rect{0, 88, 300, 44}));
}

TEST_F(TableViewReorderTest, HoldingTheRowNearTheBottomScrollsTheTable) {
    rows->sections = {tabletest::names("r", 30)};
    rows->movable = rows->sections[0];
    table->reloadData();
    table->layoutIfNeeded();
    rows->take();
    cg::Point p{300 - TableViewCellReorderControl::kWidth / 2, 22};
    auto t = host.touchDown(window, p);
    for (int i = 1; i <= 10; ++i) {
        host.touchMove(t, {p.x, 22 + 27.5 * i});  // ends 5 points above the bottom edge
        host.step(0.02);
    }
    host.step(1);
    EXPECT_GT(table->contentOffset().y, 300);
    host.touchUp(t);
    host.step(0.5);
    auto log = rows->take();
    auto move = std::find_if(log.begin(), log.end(), [](auto& l) { return l.rfind("move 0:0 0:", 0) == 0; });
    ASSERT_NE(move, log.end());
    int landed = std::stoi(move->substr(11));
    EXPECT_GT(landed, 10);
    EXPECT_EQ(std::find(rows->sections[0].begin(), rows->sections[0].end(), "r0") - rows->sections[0].begin(), landed);
    // The row lands under the finger (held 22 points below the row's top, 5 above the bottom edge).
    double visibleTop = table->rectForRowAtIndexPath({0, landed}).minY() - table->contentOffset().y;
    EXPECT_NEAR(visibleTop, 275, 44);
    // Rows scrolled into sight during the drag have cells in their places.
    for (auto& cell : table->visibleCells())
        EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(*table->indexPathForCell(*cell)));
    EXPECT_EQ(shownNames(*table).size(), table->indexPathsForVisibleRows().size());
}

TEST_F(TableViewReorderTest, NoReorderOutsideEditingOrForFixedRows) {
    auto moves = [this] {
        return std::count_if(rows->log.begin(), rows->log.end(), [](auto& l) { return l.rfind("move", 0) == 0; });
    };
    dragRow(3, -100);  // d has no control: the drag lands on the row itself
    EXPECT_EQ(moves(), 0);
    table->setEditing(false);
    table->layoutIfNeeded();
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isShowingReorderControl());
    dragRow(0, 90);
    EXPECT_EQ(moves(), 0);
    EXPECT_EQ(shownNames(*table), (Names{"a", "b", "c", "d"}));
}

}  // namespace
