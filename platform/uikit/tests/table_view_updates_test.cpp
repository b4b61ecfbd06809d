/*
 * Checks how a table carries its cells, selection and scroll offset through inserted, deleted and
 * reloaded rows. A test first puts the data source into its final state and then tells the table
 * what changed, because the table compares the new counts with the announced changes. Row answers
 * are right as soon as the update is applied, while leaving cells and moving frames settle only
 * when the host's clock has run past the animation. That is why many checks come in two parts,
 * before and after a step.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/host/headless_host.h"
#include "platform/uikit/tests/table_view_test_support.h"

namespace {

using namespace ui;
using tabletest::Rows;
using tabletest::shownNames;
using Names = std::vector<std::string>;

class TableViewUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow({0, 0, 400, 400});
        table = std::make_shared<TableView>(cg::Rect{0, 0, 300, 200});  // five 44-point rows in sight
        rows = std::make_shared<Rows>();
        rows->sections = {{"a", "b", "c", "d", "e", "f", "g", "h"}};
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        table->reloadData();
        // Gives rows a to e their cells now, so the first update in a test has existing cells to
        // keep or move.
        table->layoutIfNeeded();
    }
    // Keyed by the displayed text, so visible names must be unique. The map shares ownership of
    // the cells, so a kept pointer cannot come to stand for a different, newly built cell.
    std::map<std::string, TableViewCellPtr> cellsByName() {
        std::map<std::string, TableViewCellPtr> out;
        for (auto& c : table->visibleCells()) out[c->textLabel()->text()] = c;
        return out;
    }
    // Also counts cells that are still animating away, which visibleCells leaves out.
    int cellSubviews() {
        int n = 0;
        for (auto& v : table->subviews()) n += std::dynamic_pointer_cast<TableViewCell>(v) != nullptr;
        return n;
    }
    host::HeadlessHost host;
    std::shared_ptr<Window> window;
    TableViewPtr table;
    std::shared_ptr<Rows> rows;
};

TEST_F(TableViewUpdatesTest, BatchesLeaveTheRightRowsAndKeepTheCellsOfRowsThatStay) {
    using Sections = std::vector<Names>;
    struct Case {
        const char* name;
        Sections data;
        std::function<void(TableView&)> batch;
        Names shown;
        // Requests expected from the batch: one for each row that comes into sight or is reloaded.
        // Five, a full screen, means the table gave up on the batch and reloaded.
        int cellsAsked;
    };
    const auto fade = TableViewRowAnimation::Fade, top = TableViewRowAnimation::Top;
    // Deleting b pulls f into sight, hence one request. Inserting a section renumbers the old rows
    // from section 0 to 1, yet their cells stay and only s is requested. In the two fallback cases
    // the data still has eight rows, which contradicts a deletion, or the path names a row that
    // does not exist.
    const std::vector<Case> cases = {
        {"delete", {{"a", "c", "d", "e", "f", "g", "h"}},
         [&](TableView& t) { t.deleteRowsAtIndexPaths({{0, 1}}, fade); }, {"a", "c", "d", "e", "f"}, 1},
        {"insert", {{"x", "a", "b", "c", "d", "e", "f", "g", "h"}},
         [&](TableView& t) { t.insertRowsAtIndexPaths({{0, 0}}, top); }, {"x", "a", "b", "c", "d"}, 1},
        {"delete and insert in one batch", {{"b", "c", "y", "d", "e", "f", "g", "h"}},
         [&](TableView& t) {
             // The insertion is announced first, yet both paths keep their meaning: removing row 0
             // leaves b, c, d and so on, and y then takes place 2. Only y needs a cell.
             t.beginUpdates();
             t.insertRowsAtIndexPaths({{0, 2}}, top);  // a place after the batch
             t.deleteRowsAtIndexPaths({{0, 0}}, top);  // a place before it
             t.endUpdates();
         },
         {"b", "c", "y", "d", "e"}, 1},
        {"reload", {{"a", "b", "C", "d", "e", "f", "g", "h"}},
         [&](TableView& t) { t.reloadRowsAtIndexPaths({{0, 2}}, TableViewRowAnimation::None); },
         {"a", "b", "C", "d", "e"}, 1},
        {"nested batches apply once", {{"a", "b", "c", "d", "e", "f", "g"}},
         [&](TableView& t) {
             // Only the outer endUpdates applies the change. Row 7 is out of sight, so no cell is
             // requested.
             t.beginUpdates();
             t.beginUpdates();
             t.deleteRowsAtIndexPaths({{0, 7}}, fade);
             t.endUpdates();
             t.endUpdates();
         },
         {"a", "b", "c", "d", "e"}, 0},
        {"insert a section", {{"s"}, {"a", "b", "c", "d", "e", "f", "g", "h"}},
         [&](TableView& t) { t.insertSections({0}, fade); }, {"s", "a", "b", "c", "d"}, 1},
        {"counts that do not add up reload everything", {{"a", "b", "c", "d", "e", "f", "g", "h"}},
         [&](TableView& t) { t.deleteRowsAtIndexPaths({{0, 1}}, fade); }, {"a", "b", "c", "d", "e"}, 5},
        {"rows outside the table reload everything", {{"a", "b", "c", "d", "e", "f", "g", "h"}},
         [&](TableView& t) { t.reloadRowsAtIndexPaths({{0, 12}}, fade); }, {"a", "b", "c", "d", "e"}, 5},
    };
    for (const auto& c : cases) {
        rows->sections = {{"a", "b", "c", "d", "e", "f", "g", "h"}};
        table->reloadData();
        // Reading the visible cells also creates them after a reload, so this comes before the
        // data changes and before the counter is reset.
        auto before = cellsByName();
        rows->sections = c.data;
        rows->cellsAsked = 0;
        c.batch(*table);
        // This read comes before the count is compared, because after a full reload the cells are
        // only requested when someone asks for them.
        EXPECT_EQ(shownNames(*table), c.shown) << c.name;
        EXPECT_EQ(rows->cellsAsked, c.cellsAsked) << c.name;
        // After a full reload any pooled cell may serve any row, so identity is compared only for
        // real batches. A reloaded row drops out by itself, as its new name C was not there
        // before.
        if (c.cellsAsked < 5) {
            for (auto& [name, cell] : cellsByName())
                if (before.count(name)) { EXPECT_EQ(cell, before[name]) << c.name << " " << name; }
        }
        host.step(TableView::kRowAnimationDuration + 0.1);
        EXPECT_EQ(cellSubviews(), static_cast<int>(c.shown.size())) << c.name;
        for (auto& cell : table->visibleCells()) {
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(*table->indexPathForCell(*cell))) << c.name;
            EXPECT_EQ(cell->alpha(), 1) << c.name;
        }
    }
}

TEST_F(TableViewUpdatesTest, DeletedRowsFinishDisplayingAfterTheirAnimation) {
    rows->sections = {{"a", "c", "d", "e", "f", "g", "h"}};
    // Drops what the setup logged, so that the next take shows only the deletion.
    rows->take();
    table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Left);
    EXPECT_TRUE(rows->take().empty());
    // Five cells for a, c, d, e and f, plus the one for b.
    EXPECT_EQ(cellSubviews(), 6);  // the leaving cell still slides away
    host.step(TableView::kRowAnimationDuration + 0.1);
    // The path is the row's place before the deletion; by now 0:1 belongs to c.
    EXPECT_EQ(rows->take(), (Names{"end 0:1"}));
    EXPECT_EQ(cellSubviews(), 5);
    EXPECT_NE(table->dequeueReusableCellWithIdentifier("Row"), nullptr);  // back in the pool
}

TEST_F(TableViewUpdatesTest, InsideABatchTheCellsStayAsTheyWere) {
    auto before = table->visibleCells();
    rows->sections = {{"x", "y", "a", "b", "c", "d", "e", "f", "g", "h"}};
    rows->cellsAsked = 0;
    table->beginUpdates();
    table->insertRowsAtIndexPaths({{0, 0}, {0, 1}}, TableViewRowAnimation::Top);
    EXPECT_EQ(table->visibleCells(), before);
    // Until the batch closes, paths still mean the old rows, even though the data source already
    // has x at 0:0.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "a");
    // A layout in the middle of a batch must not ask for cells, since the table's rows and the
    // data do not agree yet.
    table->layoutIfNeeded();
    EXPECT_EQ(rows->cellsAsked, 0);
    table->endUpdates();
    EXPECT_EQ(shownNames(*table), (Names{"x", "y", "a", "b", "c"}));
}

TEST_F(TableViewUpdatesTest, AReloadDuringTheAnimationFinishesTheLeavingCells) {
    rows->sections = {{"a", "c", "d", "e", "f", "g", "h"}};
    table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
    rows->take();
    table->reloadData();
    auto log = rows->take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "end 0:1"), 2);  // the leaving b, then c from its old row 1
    // The reload takes all cells out of the view; new ones arrive when the table is next laid out
    // or queried.
    EXPECT_EQ(cellSubviews(), 0);
    host.step(TableView::kRowAnimationDuration + 0.1);
    EXPECT_EQ(shownNames(*table), (Names{"a", "c", "d", "e", "f"}));
    EXPECT_EQ(cellSubviews(), 5);
}

TEST_F(TableViewUpdatesTest, SelectionFollowsItsRow) {
    table->selectRowAtIndexPath({0, 2}, false, TableViewScrollPosition::None);
    rows->sections = {{"x", "a", "b", "c", "d", "e", "f", "g", "h"}};
    table->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Fade);
    // The selection belongs to c, which moves from row 2 to 3. Row 2 now holds b and must not
    // inherit it.
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 3}}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    rows->sections = {{"x", "a", "b", "d", "e", "f", "g", "h"}};
    table->deleteRowsAtIndexPaths({{0, 3}}, TableViewRowAnimation::Fade);
    // Row 3 now holds d, but the selection goes away with c instead of passing to its successor.
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}

TEST_F(TableViewUpdatesTest, AnEmptyBatchTakesNewHeights) {
    rows->heights = {{"a", 100}};
    // With no changes announced, closing the batch still asks for the heights again. Rows a to d
    // now end at 232, so e falls out of the 200-point view.
    table->beginUpdates();
    table->endUpdates();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (cg::Rect{0, 100, 300, 44}));
    EXPECT_EQ(table->contentSize().height, 100 + 7 * 44);
    EXPECT_EQ(shownNames(*table), (Names{"a", "b", "c", "d"}));
    host.step(TableView::kRowAnimationDuration + 0.1);
    // The row's rect is final at once, but the cell's frame is compared only after the animation.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame(), (cg::Rect{0, 100, 300, 44}));
}

TEST_F(TableViewUpdatesTest, DeletingRowsAtTheEndPullsTheOffsetBack) {
    // 152 is the largest offset: 8 × 44 − 200. The three rows left are 132 high, less than the
    // view, so the offset has to return to 0.
    table->setContentOffset({0, 152});  // the last rows in sight
    rows->sections = {{"a", "b", "c"}};
    table->deleteRowsAtIndexPaths({{0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(shownNames(*table), (Names{"a", "b", "c"}));
}

}  // namespace
