/*
 * Checks the organizer's grid, first its metrics as a plain calculation and then the view's
 * answers to resizing, panels, taps, long presses and changed items. The fixture's open() takes a
 * window size, a device idiom and a number of items; after that the tests act on tiles by index
 * and read the selection and the mediator's log. Tests that resize the window or notify the view
 * of changed items step the host before they read the grid.
 */
#include "framework/Classes/uikit/kpx_confirmation_panel.h"
#include "framework/Classes/view/kpx_organizer_grid_metrics.h"
#include "framework/Classes/view/tests/organizer_test_fixture.h"

namespace kpx::testing {
namespace {

TEST(OrganizerGridMetrics, OneRowPerDeviceAndOrientation) {
    struct Case {
        bool pad, portrait;
        double width;
        std::int32_t thumb, columns, sides, topBottom;
        float columnWidth, rowHeight;
    };
    // The 568 and 567.5 rows pin the edge for a phone in landscape: 568 itself already gets five
    // columns, anything just below gets four, and 736 still gets five.
    const Case cases[] = {
        {true, true, 768, 145, 4, 34, 42, 185, 209},
        {true, false, 1024, 145, 5, 42, 42, 198, 209},
        {false, true, 320, 86, 3, 17, 22, 100, 132},
        {false, false, 568, 86, 5, 32, 22, 104, 132},
        {false, false, 567.5, 86, 4, 32, 22, 110, 132},
        {false, false, 480, 86, 4, 32, 22, 110, 132},
        {false, false, 736, 86, 5, 32, 22, 104, 132},
    };
    for (const Case& c : cases) {
        const KPXGridViewMetrics m =
            KPXOrganizerGridMetrics({c.pad, c.portrait, c.width, c.thumb, c.pad ? 175 : 116});
        SCOPED_TRACE(::testing::Message() << (c.pad ? "pad " : "phone ") << (c.portrait ? "portrait " : "landscape ")
                                        << c.width);
        EXPECT_TRUE(m.variableRows);
        // Zero goes together with variableRows: the metrics fix the columns and leave the number
        // of rows open.
        EXPECT_EQ(m.gridRows, 0);
        EXPECT_EQ(m.gridColumns, c.columns);
        EXPECT_EQ(m.gridLeftRightBorder, c.sides);
        EXPECT_EQ(m.gridTopBottomBorder, c.topBottom);
        EXPECT_EQ(m.columnWidth, c.columnWidth);
        EXPECT_EQ(m.rowHeight, c.rowHeight);
        EXPECT_EQ(m.tileWidth, c.thumb);
        EXPECT_EQ(m.tileHeight, c.pad ? 175 : 116);
    }
}

using OrganizerGrid = OrganizerTest;

TEST_F(OrganizerGrid, TheViewAppliesItsDevicesMetricsAndSizes) {
    open({568, 320}, kpx::kUserInterfaceIdiomPhone, 0);
    // Both sizes are static and depend on the device, so they are read after open() has set the
    // phone idiom.
    EXPECT_EQ(KPXOrganizerView::thumbnailSize(), 86);
    EXPECT_EQ(KPXOrganizerView::tileSize(), 116);
    EXPECT_EQ(view->gridView()->gridMetrics().gridColumns, 5);
    host.resizeWindow(window, {480, 320});
    host.step(0.1);
    EXPECT_EQ(view->gridView()->gridMetrics().gridColumns, 4);
    host.resizeWindow(window, {320, 480});
    host.step(0.1);
    EXPECT_EQ(view->gridView()->gridMetrics().gridColumns, 3);
}

TEST_F(OrganizerGrid, ExtraBottomMarginWhileAPanelShows) {
    for (int idiom : {kpx::kUserInterfaceIdiomPad, kpx::kUserInterfaceIdiomPhone}) {
        const bool pad = idiom == kpx::kUserInterfaceIdiomPad;
        open(pad ? cg::Size{1024, 768} : cg::Size{320, 480}, idiom, 3);
        EXPECT_EQ(view->gridView()->extraBottomMargin(), 0);
        view->deleteButtonClick({});
        EXPECT_EQ(view->gridView()->extraBottomMargin(), pad ? 135 : 85);
        // Turning the device replaces the metrics while the panel is up; the margin must survive
        // that, at 135 on a pad and 85 on a phone.
        host.resizeWindow(window, pad ? cg::Size{768, 1024} : cg::Size{480, 320});
        host.step(0.1);
        EXPECT_EQ(view->gridView()->extraBottomMargin(), pad ? 135 : 85) << "new metrics keep the margin";
        view->cancelDeleteButtonClick({});
        host.step(0.5);
        EXPECT_EQ(view->gridView()->extraBottomMargin(), 0);
    }
}

TEST_F(OrganizerGrid, ATapInAnEmptySelectionOpensTheItem) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 6);
    tapTile(2);
    EXPECT_EQ(mediator->calls, (std::vector<std::string>{"edit item-2"}));
    EXPECT_EQ(selectedCount(), 0u);
}

TEST_F(OrganizerGrid, AfterALongPressTapsExtendTheSelection) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 6);
    longPressTile(1);
    EXPECT_EQ(selectedCount(), 1u);
    tapTile(3);
    EXPECT_EQ(selectedCount(), 2u);
    EXPECT_TRUE(mediator->calls.empty()) << "nothing opens";
    // A second tap on a selected tile takes it out again, so the count goes 1, 2, 1.
    tapTile(3);
    EXPECT_EQ(selectedCount(), 1u);
}

TEST_F(OrganizerGrid, ATileThatMayNotBeSelectedOpensAndClears) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 6);
    mediator->unselectable = {"item-4"};
    longPressTile(1);
    // The tile refuses selection, so the tap opens it even though a selection is under way, and
    // the selection drops from 1 to 0.
    tapTile(4);
    EXPECT_EQ(mediator->calls, (std::vector<std::string>{"edit item-4"}));
    EXPECT_EQ(selectedCount(), 0u);
}

TEST_F(OrganizerGrid, InTheDeleteModeTapsOnlyChangeTheCount) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 6);
    longPressTile(0);
    longPressTile(1);
    press(view->deleteButton());
    auto panel = KPXConfirmationPanel::panelInViewWithId(*view, KPXOrganizerView::deletePanelId());
    ASSERT_TRUE(panel);
    // The panel holds its label weakly, so the test keeps a strong pointer while it reads the
    // text.
    auto badge = panel->countView2.label.lock();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "2") << "a selection begun by long presses carries over";
    tapTile(2);
    EXPECT_EQ(badge->text(), "3");
    // Tile 0 was selected by a long press before the panel opened, so this tap removes it and the
    // count returns from 3 to 2.
    tapTile(0);
    EXPECT_EQ(badge->text(), "2");
    EXPECT_TRUE(mediator->calls.empty());
}

TEST_F(OrganizerGrid, PhonePortraitLongPressOnOneTileScrollsTheHeader) {
    open({320, 480}, kpx::kUserInterfaceIdiomPhone, 6);
    longPressTile(0);
    EXPECT_TRUE(view->isHeaderScrolled());
    // Scrolled back by hand, so that the check after the second long press shows the effect of
    // that press alone.
    view->setHeaderScrolledAnimated(false, false);
    longPressTile(1);
    EXPECT_EQ(selectedCount(), 2u);
    EXPECT_FALSE(view->isHeaderScrolled()) << "two selected: the header stays";
}

TEST_F(OrganizerGrid, EveryReuseIdentifierIsServedFromTheOneCache) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 6);
    // Emptying the list sends all six tiles to the cache. The two dequeues take one each whatever
    // identifier they name, leaving 4, so refilling with six items has to make 2 new tiles.
    mediator->count = 0;
    view->notifyItemsDidChange();
    host.step(0.1);
    EXPECT_EQ(view->gridView()->cachedTileCount(), 6u);
    EXPECT_TRUE(view->dequeueReusableTileWithIdentifier("DocumentTile"));
    EXPECT_TRUE(view->dequeueReusableTileWithIdentifier("Anything"));
    EXPECT_EQ(view->gridView()->cachedTileCount(), 4u);
    mediator->count = 6;
    mediator->tilesMade = 0;
    view->notifyItemsDidChange();
    host.step(0.1);
    EXPECT_EQ(mediator->tilesMade, 2) << "four come back from the cache";
}

TEST_F(OrganizerGrid, ItemChangesDropGoneItemsFromTheSelectionFirst) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 6);
    longPressTile(1);
    tapTile(2);
    mediator->gone = {"item-1"};
    controller->notifyItemsDidChange();
    // Read without stepping the host, so the gone item must leave the selection, and its tile lose
    // the frame, during the notification itself.
    ASSERT_EQ(view->gridView()->selectedTiles().size(), 1u);
    EXPECT_EQ(view->gridView()->selectedTiles().front().stringValue(), "item-2");
    EXPECT_FALSE(tileOf(1)->selectionFrame());
}

}  // namespace
}  // namespace kpx::testing
