// The layer operations menu: its rows with and without the cloud switch, what each row does to the active
// layer and the panel, and how it opens and closes at the header's button.

#include <string>
#include <vector>

#include "app/Classes/control/commands/cloud_clipboard_commands.h"
#include "app/Classes/model/clipboard_data.h"
#include "app/Classes/view/nav/layers/layer_operations_menu_view_controller.h"
#include "app/Classes/view/nav/layers/layer_ops_table_cell.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/layers/layers_panel_table_header.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/tests/toolbar_fixture.h"
#include "platform/foundation/user_defaults.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/orientation.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"

namespace {

// Puts the toolbar fixture under a real navigation controller and opens the layers panel on
// demand. The first test builds a menu by itself; the others must call openPanel before they use
// panel() or menu().
class LayerOperationsMenuTest : public ToolbarTest {
protected:
    void SetUp() override {
        ToolbarTest::SetUp();
        // Popovers go on the visible screen of the key window's navigation controller.
        nav = ui::NavigationController::make(std::make_shared<ui::ViewController>());
        // The controller becomes the window's root before ground goes into its top view, so the
        // toolbar added to ground later shares a window with the popovers.
        ui::setRootViewController(window, nav);
        nav->topViewController()->view()->addSubview(ground);
        host.step(0.1);
    }
    // Timers are cancelled while the toolbar still exists. The null check matters because a test
    // that never calls openPanel has no toolbar. The base fixture is torn down last, after the
    // toolbar and the controller have been let go.
    void TearDown() override {
        if (toolbar) toolbar->cancelTimers();
        toolbar.reset();
        nav.reset();
        ToolbarTest::TearDown();
    }
    // The toolbar with its layers panel open.
    void openPanel(bool pad = true) {
        // Sets the layout before the toolbar is created, then steps a second so that the panel is
        // up before the check. A failing ASSERT leaves just this helper, not the calling test.
        setLayout(pad, true);
        toolbar = NavMainView::createNavMainView();
        ground->addSubview(toolbar);
        toolbar->positionNavWithVerticalOffset(ground->bounds(), 44);
        toolbar->willBeShown();
        toolbar->showMainNavAnimated(NavMainView::kOpen, false);
        toolbar->showLayersPanel();
        host.step(1);
        ASSERT_TRUE(panel() && panel()->displayed());
    }
    std::shared_ptr<LayersPanel> panel() const { return toolbar ? toolbar->layersSettings() : nullptr; }
    // Goes through panel() without a null check, so the toolbar must exist.
    std::shared_ptr<LayerOperationsMenuViewController> menu() const {
        return panel()->tableHeader()->layerOperationsMenu();
    }
    // Calls the table's selection handler directly instead of sending a touch. Row numbers follow
    // menuItemData: 0 and 1 are the flips, and with the switch on 2 is the tool, 3 copy and 4
    // paste.
    void choose(int row) {
        auto table = menu()->layerOpsTable();
        ASSERT_TRUE(table);
        menu()->tableViewDidSelectRowAtIndexPath(*table, ui::IndexPath::forRowInSection(row, 0));
    }
    // Joins picture name and label with a space, so one comparison of lists covers the number,
    // order, picture and wording of the rows.
    static std::vector<std::string> texts(const LayerOperationsMenuViewController& m) {
        std::vector<std::string> out;
        for (const auto& row : m.menuItemData()) out.push_back(row.iconImageName() + " " + row.operationFriendlyName());
        return out;
    }

    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<NavMainView> toolbar;
};

TEST_F(LayerOperationsMenuTest, TwoRowsWithoutTheSwitchAndFiveWithIt) {
    const std::vector<std::string> flips = {"btn_fliphorizontal_normal.png Flip Horizontal",
                                            "btn_flipvertical_normal.png Flip Vertical"};
    // -1 stands for a key that is absent, 0 for false and 1 for true. An absent key must behave
    // like false: both give two rows, and 1 gives five.
    for (int setting : {-1, 0, 1}) {
        SCOPED_TRACE(setting);
        auto defaults = ns::UserDefaults::standard();
        if (setting < 0) defaults->removeObjectForKey(LayerOperationsMenuViewController::kAdditionalLayerOperationsKey);
        else defaults->setBool(setting == 1, LayerOperationsMenuViewController::kAdditionalLayerOperationsKey);
        // Building the rows and cells needs no panel, and no row is chosen here, so null will do.
        auto m = LayerOperationsMenuViewController::makeWithLayersPanel(nullptr);
        std::vector<std::string> want = flips;
        if (setting == 1) {
            want.push_back("btn_flipvertical_normal.png Cloud Copy/Paste Tool");
            want.push_back("btn_flipvertical_normal.png Cloud Copy");
            want.push_back("btn_flipvertical_normal.png Cloud Paste");
        }
        EXPECT_EQ(texts(*m), want);
        auto table = std::dynamic_pointer_cast<ui::TableView>(m->view());
        ASSERT_TRUE(table);
        EXPECT_EQ(table->numberOfRowsInSection(0), static_cast<int>(want.size()));
        // Row 1 is Flip Vertical with or without the switch, so the same cell check holds in all
        // three passes.
        auto cell = std::dynamic_pointer_cast<LayerOpsTableCell>(
            m->tableViewCellForRowAtIndexPath(*table, ui::IndexPath::forRowInSection(1, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), "LayerOperationsMenuCell");
        EXPECT_EQ(cell->menuItemLabel()->text(), "Flip Vertical");
        EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::Gray);
    }
}

// Both layers get a figure, so a flip applied to the wrong layer would show up in that layer's
// journal.
TEST_F(LayerOperationsMenuTest, AFlipLeavesDeleteModeKeepsThePanelOpenAndFlipsTheActiveLayer) {
    page_testing::addFigure(layer(1));
    page_testing::addFigure(layer(2));
    state().makeLayerActive(&layer(1));
    openPanel();
    // Delete mode is switched on first; otherwise the later check that it is off would prove
    // nothing.
    panel()->setInDeleteModeAnimated(true, false);
    panel()->tableHeader()->computeOriginAndShowLayerPopup(false);
    ASSERT_TRUE(menu()->isPopoverShowing());
    // The counts are taken after the figures are added, so the flip alone must account for one
    // more step on layer 1 and none on layer 2.
    const int undo1 = page_testing::journalOf(layer(1)).numBack(true);
    const int undo2 = page_testing::journalOf(layer(2)).numBack(true);

    choose(0);
    host.step(1);

    EXPECT_EQ(page_testing::journalOf(layer(1)).numBack(true), undo1 + 1);
    EXPECT_EQ(page_testing::journalOf(layer(2)).numBack(true), undo2);
    EXPECT_FALSE(panel()->inDeleteMode());
    EXPECT_TRUE(panel()->displayed()) << "the flip's edit closes no layers panel";
    EXPECT_FALSE(panel()->delayClosing());
    EXPECT_FALSE(menu()->isPopoverShowing());
    // Closing must also drop the popover object, not just take it off the screen.
    EXPECT_EQ(menu()->popOver(), nullptr);
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(LayerOperationsMenuTest, CloudRowsSelectTheToolCopyAndPasteAtTheOrigin) {
    // The switch is set before the toolbar is created, and the size check below guards the row
    // numbers that the choices rely on.
    ns::UserDefaults::standard()->setBool(true, LayerOperationsMenuViewController::kAdditionalLayerOperationsKey);
    page_testing::addFigure(layer(2));
    state().makeLayerActive(&layer(2));
    openPanel();
    auto m = menu();
    ASSERT_EQ(m->menuItemData().size(), 5u);

    panel()->tableHeader()->computeOriginAndShowLayerPopup(false);
    choose(3);  // copy: the local record keeps the layer
    // The copy must have run to its end before the clipboard is read, and likewise the paste
    // before the children are counted.
    host.runUntilIdle();
    ASSERT_TRUE(appData().clipboardData()->copiedArtwork());
    const std::size_t before = layer(2).numChildren();

    panel()->tableHeader()->computeOriginAndShowLayerPopup(false);
    choose(4);  // paste
    host.runUntilIdle();
    ASSERT_GT(layer(2).numChildren(), before);
    // The last child is taken as the pasted one. The assertion above guarantees that the layer is
    // not empty, so stepping back from end() is valid. The centre is the midpoint of the bounds: a
    // box from -5 to 5 gives 0.
    const geom::Box<float> pasted = graphics::AllGraphicsTightBounds::calculate(*std::prev(layer(2).end()));
    EXPECT_NEAR((pasted.x0 + pasted.x1) / 2, 0, 1e-3);
    EXPECT_NEAR((pasted.y0 + pasted.y1) / 2, 0, 1e-3);

    // Shown again so that the closing check below starts from an open menu.
    panel()->tableHeader()->computeOriginAndShowLayerPopup(false);
    choose(2);
    EXPECT_EQ(appData().toolSelected(), kCopyPaste);
    EXPECT_FALSE(m->isPopoverShowing());
}

TEST_F(LayerOperationsMenuTest, ARotationClosesTheMenuAndReopensItAtTheButton) {
    page_testing::addFigure(layer(2));
    state().makeLayerActive(&layer(2));
    openPanel();
    auto header = panel()->tableHeader();
    // Uses the button's own handler, the same call that closes the menu at the end of the test.
    header->touchUpInFlipButton();
    ASSERT_TRUE(menu()->isPopoverShowing());
    toolbar->willAnimateRotation();
    EXPECT_FALSE(menu()->isPopoverShowing());
    // This flag carries the open menu across the rotation: the menu is already closed here, yet
    // must be back after didAnimateRotation.
    EXPECT_TRUE(header->showPopupAfterRotation());
    toolbar->didAnimateRotation();
    EXPECT_TRUE(menu()->isPopoverShowing());
    // A second tap closes it.
    header->touchUpInFlipButton();
    EXPECT_FALSE(menu()->isPopoverShowing());
}

}  // namespace
