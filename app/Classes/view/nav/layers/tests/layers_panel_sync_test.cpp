// How the panel's rows follow the page: one synchronisation per burst of changes, in place when fewer than
// two rows change, and the expanded row always the active layer's.

#include <algorithm>
#include <functional>

#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/view/nav/layers/tests/layers_panel_fixture.h"
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

namespace {

using Paths = std::vector<int>;

// Changes an open page with commands while the panel is shown, then compares the panel's record of
// its last synchronisation, its rows and its expanded row with the page. Changes are gathered
// until the run loop turns, so a test reads syncCount() first, makes its changes, calls settle()
// and then looks at the count. Row lists are reduced to plain row numbers by this helper to
// compare them with the tables. Other tests check what must not synchronise: a moved view and a
// hidden panel.
Paths rowsOf(const std::vector<ui::IndexPath>& paths) {
    Paths out;
    for (const auto& p : paths) out.push_back(p.row);
    return out;
}

class LayersPanelSyncTest : public LayersPanelTest {
protected:
    long showLayersTracked() const {
        // The ids are held in a local so that begin and end belong to the same container even if
        // ids() returns a new one.
        const auto ids = analytics->ids();
        return std::count(ids.begin(), ids.end(), "ShowLayers");
    }
};

TEST_F(LayersPanelSyncTest, OneDrawingLayerGivesTwoRows) {
    DeleteSketchLayerCommand::performWithIndex(1);
    showPanel();
    EXPECT_EQ(rowLayers(), pageOrder());
    ASSERT_EQ(panel->panelRows().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<DrawLayerRowData>(panel->panelRows()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<PhotoLayerRowData>(panel->panelRows()[1]));
    EXPECT_EQ(expandedRow(), 0);
}

// One model change each, and what the table is told.
TEST_F(LayersPanelSyncTest, ChangesTable) {
    struct Case {
        const char* name;
        int drawingLayers;            // before the change
        std::function<void()> change;
        // Deleted and reloaded rows are numbered as before the change, inserted ones as after it.
        // Adding a second drawing layer inserts row 0 and reloads the old row 0, which ends up as
        // row 1; going back deletes row 0 and reloads the old row 1.
        Paths deleted, inserted, reloaded;
        bool reloadedAll;
        int expanded;
    };
    const std::vector<Case> cases = {
        {"add above the active layer", 2, [] { AddSketchLayerCommand::performWithIndex(2); }, {}, {0}, {}, false, 0},
        {"merge the active layer into the one below", 2,
         [] { MergeSketchLayersCommand::performFromIndexToIndex(2, 1); }, {0, 1}, {0}, {}, true, 0},
        {"a second drawing layer", 1, [] { AddSketchLayerCommand::performWithIndex(1); }, {}, {0}, {0}, false, 0},
        {"back to one drawing layer", 2, [] { DeleteSketchLayerCommand::performWithIndex(2); }, {0}, {}, {1}, false, 0},
        {"a vanished layer below the active one", 3, [] { DeleteSketchLayerCommand::performWithIndex(1); }, {2}, {}, {},
         false, 0},
        {"a hidden layer only changes its cell", 2, [] { HideLayerCommand::performWithIndex(1); }, {}, {}, {}, false, 0},
        {"another active layer", 2, [] { SetActiveLayerCommand::performWithIndex(1); }, {}, {}, {}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closePage();
        openPage();
        // A new page has two drawing layers, and the photo layer is the one subtracted. The count
        // is adjusted before the panel is shown, so these commands do not enter the sync count.
        while (static_cast<int>(drawing().layers().numChildren()) - 1 < c.drawingLayers)
            AddSketchLayerCommand::performWithIndex(static_cast<int>(drawing().layers().numChildren()) - 1);
        if (static_cast<int>(drawing().layers().numChildren()) - 1 > c.drawingLayers)
            DeleteSketchLayerCommand::performWithIndex(1);
        showPanel();
        const int before = panel->syncCount();
        c.change();
        settle();
        // One synchronisation is expected even when no row is inserted, deleted or reloaded, as
        // when a layer is hidden.
        EXPECT_EQ(panel->syncCount(), before + 1);
        const auto& sync = panel->lastSync();
        EXPECT_EQ(rowsOf(sync.deleted), c.deleted);
        EXPECT_EQ(rowsOf(sync.inserted), c.inserted);
        EXPECT_EQ(rowsOf(sync.reloaded), c.reloaded);
        EXPECT_EQ(sync.reloadedAll, c.reloadedAll);
        EXPECT_EQ(expandedRow(), c.expanded);
        EXPECT_EQ(rowLayers(), pageOrder());
        EXPECT_EQ(table()->numberOfRowsInSection(0), static_cast<int>(panel->panelRows().size()));
        // Every row whose layer has two drawing neighbours or more shows its reorder control.
        for (int r = 0; r < static_cast<int>(panel->panelRows().size()); ++r) {
            // A row that has no cell at the moment is skipped.
            if (auto cell = cellAt(r)) {
                EXPECT_EQ(cell->isShowingReorderControl(), panel->panelRows()[r]->canBeDragged()) << "row " << r;
            }
        }
        panel->removeFromSuperview();
    }
}

TEST_F(LayersPanelSyncTest, AddedLayerRowIsExpandedAndTheOldOneCollapses) {
    showPanel();
    const auto oldTop = panel->panelRows()[0];
    AddSketchLayerCommand::performWithIndex(2);
    settle();
    EXPECT_TRUE(panel->panelRows()[0]->expanded());
    EXPECT_FALSE(oldTop->expanded());
    // The old row keeps its data object and just moves down one place; it is not built again.
    EXPECT_EQ(panel->panelRows()[1], oldTop);
    EXPECT_TRUE(panel->lastSync().activeRowChanged);
    EXPECT_TRUE(cellAt(0));
}

TEST_F(LayersPanelSyncTest, BurstInOneTurnSyncsOnce) {
    showPanel();
    const int before = panel->syncCount();
    SetActiveLayerCommand::performWithIndex(1);
    HideLayerCommand::performWithIndex(2);
    AddSketchLayerCommand::performWithIndex(1);
    state().setViewTransform(cg::AffineTransform::makeTranslation(5, 0));
    settle();
    EXPECT_EQ(panel->syncCount(), before + 1);
    EXPECT_EQ(rowLayers(), pageOrder());
    // The new layer goes above index 1, to index 2 of four, and becomes active, so the expanded
    // row is 4 - 1 - 2 = 1.
    EXPECT_EQ(expandedRow(), 1);
}

TEST_F(LayersPanelSyncTest, ViewTransformTouchesNoRowAndMovesTheThumbnails) {
    showPanel();
    // A copy of the list, so the later comparison proves that the same row objects are still there
    // in the same order.
    const auto rows = panel->panelRows();
    const int before = panel->syncCount();
    auto thumbnail = rows[0]->thumbnailView();
    ASSERT_TRUE(thumbnail);
    const cg::AffineTransform was = thumbnail->targetToViewTransform();
    state().setViewTransform(cg::AffineTransform::makeTranslation(100, 0));
    settle();
    EXPECT_EQ(panel->syncCount(), before);
    EXPECT_EQ(panel->panelRows(), rows);
    const cg::AffineTransform now = thumbnail->targetToViewTransform();
    // The fixture sets a thumbnail extent of 768, so a pan of 100 shrinks by width / 768: a
    // thumbnail 76.8 points wide would move its content by 10.
    const double expected = 100.0 * thumbnail->bounds().size.width / 768.0;
    EXPECT_NEAR(now.tx - was.tx, expected, 1e-3);
    EXPECT_NEAR(now.ty - was.ty, 0, 1e-3);
}

TEST_F(LayersPanelSyncTest, HiddenPanelHoldsNoRowsAndHearsNothing) {
    showPanel();
    EXPECT_FALSE(panel->panelRows().empty());
    panel->setPanelDisplayedAnimated(false, true);
    settle();
    EXPECT_TRUE(panel->panelRows().empty());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(table()->visibleCells().empty());
    const int before = panel->syncCount();
    // The page changes while the panel is hidden; the count must stay as it was, since a hidden
    // panel does not follow the page.
    AddSketchLayerCommand::performWithIndex(2);
    settle();
    EXPECT_EQ(panel->syncCount(), before);
    // Showing an already shown panel, or hiding a hidden one, does nothing.
    panel->setPanelDisplayedAnimated(false, false);
    EXPECT_TRUE(panel->panelRows().empty());
}

// The panel is set up by hand because showPanel() shows it without animation and settles, which
// would leave no moment to look before the slide ends.
TEST_F(LayersPanelSyncTest, ShowingTracksShowLayersWhenTheSlideEnds) {
    setLayout(true, true);
    panel = LayersPanel::createPanel();
    ground->addSubview(panel);
    panel->reloadAllLayers();
    panel->setPanelDisplayedAnimated(true, true);
    EXPECT_EQ(showLayersTracked(), 0);
    settle();
    EXPECT_EQ(showLayersTracked(), 1);
}

}  // namespace
