// The toolbar with the colour picker itself (not a recording one) over an open page: taps, drops and
// buttons in the picker end as the page's and the tools' new colours.

#include <string>
#include <vector>

#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/model/color_themes.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/tests/toolbar_fixture.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_palette_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_drag_data_types.h"
#include "framework/Classes/uikit/colorPicker/kpx_tabbed_color_picker_view.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tile_view.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "platform/uikit/view_controller.h"
#include "testing/app/recording_color_theme_commands.h"

namespace {

// A colour chip to drag, as a flyout offers one.
struct ToolbarChipSource : ui::View, KPXDraggable {
    using ui::View::View;
    // Kept as a field so that the drop test can compare the page's swatch and the picker's palette
    // with the very colour that was dragged.
    KPXColorValuePtr chip = KPXColorValue::colorWithRedGreenBlue(0.25f, 0.75f, 0.5f);
    // Answers the drag manager by starting a drag with this view as the source. The payload is the
    // chip wrapped in a variant, tagged with the colour chip type; the view and the point passed
    // in are ignored.
    void dragManagerStartDraggingInViewAtLocation(KPXDragManager& m, const ui::ViewPtr&, cg::Point) override {
        m.beginDragDragImageDataDataType(std::static_pointer_cast<ui::View>(shared_from_this()),
                                         ui::View::make({0, 0, 20, 20}), ns::Variant(chip),
                                         KPXDragDataTypes::dragDataTypeColorChip());
    }
};

class ToolbarRealColorPicker : public ToolbarTest {
protected:
    // The base class sets up the window and the ground view first, since the rest hangs on them.
    // The picker factory and the recording theme commands are in place before the toolbar is
    // created, so that it works with them from the start.
    void SetUp() override {
        ToolbarTest::SetUp();
        // Drags live in the view of the window's root controller.
        root = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, root);
        root->view()->addSubview(ground);
        KPXColorPickerView::setFactory(&KPXColorPickerView::newColorPickerView);
        themeCommands = RecordingColorThemeCommands::install();
        // The drag manager is a shared instance, so it has to be tied to this test's window here
        // and untied again in TearDown.
        KPXDragManager::instance()->initializeWithWindow(window);
        toolbar = NavMainView::createNavMainView();
        ground->addSubview(toolbar);
        toolbar->positionNavWithVerticalOffset(ground->bounds(), 44);
        toolbar->willBeShown();
        toolbar->showMainNavAnimated(NavMainView::kOpen, false);
        chipSource = std::make_shared<ToolbarChipSource>(cg::Rect{600, 650, 40, 40});
        ground->addSubview(chipSource);
        host.step(0.1);
        // The picker is opened by the same notification the tests use. A full second passes before
        // it is fetched, so each test starts with the slide-in over.
        NavMainView::navNotifyKey(std::string(NavNotification::kShow), NavNotification::kColorPickerUI);
        host.step(1);
        picker = toolbar->colorPicker();
    }
    // A drag left over from a failed test is cleared while the manager still has its window.
    // Timers stop before the toolbar is released, and the factory goes back to null so that later
    // tests don't inherit this picker. The base class goes last because the window belongs to it.
    void TearDown() override {
        KPXDragManager::instance()->clearDrag();
        KPXDragManager::instance()->initializeWithWindow(nullptr);
        if (toolbar) toolbar->cancelTimers();
        toolbar.reset();
        picker.reset();
        RecordingColorThemeCommands::uninstall();
        KPXColorPickerView::setFactory(nullptr);
        ToolbarTest::TearDown();
    }
    // Takes window coordinates. The touch rests for 0.35 seconds before it moves, because it is
    // the hold that starts the drag; the move then goes by way of the midpoint, with a short clock
    // step after each event so that the manager can follow.
    void dragAndDrop(cg::Point from, cg::Point to) {
        auto touch = host.touchDown(window, from);
        host.step(0.35);
        EXPECT_TRUE(KPXDragManager::instance()->dragInProgress()) << "a drag starts";
        host.touchMove(touch, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        host.step(0.02);
        host.touchMove(touch, to);
        host.step(0.02);
        host.touchUp(touch);
        host.step(0.05);
    }
    // Dereferences the picker unchecked, so each test asserts that it exists before calling this.
    const KPXColorPaletteView& bar() const { return *picker->colorPaletteView(); }
    // Finds the tile by its index rather than by its place among the subviews, and skips subviews
    // that are not tiles. Returns null when no tile with index 0 has been laid out.
    std::shared_ptr<KPXThemePickerTileView> firstTile() const {
        auto grid = picker->tabbedView()->themePickerTabView()->themePickerGridView()->gridView();
        for (const auto& v : grid->tileContainerView()->subviews()) {
            auto tile = std::dynamic_pointer_cast<KPXThemePickerTileView>(v);
            if (tile && tile->index() == 0) return tile;
        }
        return nullptr;
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RecordingColorThemeCommands> themeCommands;
    std::shared_ptr<NavMainView> toolbar;
    std::shared_ptr<KPXColorPickerView> picker;
    std::shared_ptr<ToolbarChipSource> chipSource;
};

TEST_F(ToolbarRealColorPicker, ThePickerSlidesInCollapsedBesideTheBarWithThePagesPalette) {
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isShowing());
    EXPECT_FALSE(picker->isHidden());
    EXPECT_FALSE(picker->isExpanded());
    EXPECT_EQ(picker->palette(), page->palette()->colors());
    // Converting to a null view gives window coordinates, which can be compared with the width of
    // the bar's background.
    const cg::Rect panel = picker->colorPickerBorder()->convertRectToView(picker->colorPickerBorder()->bounds(), nullptr);
    EXPECT_EQ(panel.minX(), toolbar->menuBackground()->bounds().width() - 5) << "beside the bar, its edge under it";
    EXPECT_EQ(panel.width(), 115);
    NavMainView::navNotifyKey(std::string(NavNotification::kHide), NavNotification::kColorPickerUI);
    host.step(1);
    EXPECT_TRUE(picker->isHidden());
}

TEST_F(ToolbarRealColorPicker, TapsSetTheBrushColourOrTheBucketsAndTheEyedropperButtonSelectsItsTool) {
    ASSERT_TRUE(picker);
    tap(*bar().blackColor());
    EXPECT_EQ(appData().activeBrushSettings()->color()->description(), "RGB: 0 0 0");
    tap(*bar().colorPaletteThemeView()->swatches()[2]);
    EXPECT_EQ(appData().activeBrushSettings()->color(), page->palette()->colors()[2]);

    // With the bucket selected the same kind of tap must go to the bucket's settings. The picker
    // is asked for again after the tool change, and the assertion below makes sure that the tap
    // lands on a visible picker.
    ToolSelectedCommand::performWithToolSelected(kPaintBucket);
    host.step(1);
    NavMainView::navNotifyKey(std::string(NavNotification::kShow), NavNotification::kColorPickerUI);
    host.step(1);
    ASSERT_TRUE(picker->isShowing());
    // Saved to show that the tap on white leaves the brush alone.
    const auto brushBefore = appData().activeBrushSettings()->color();
    tap(*bar().whiteColor());
    EXPECT_EQ(appData().paintBucketSettings()->color()->description(), "RGB: 1 1 1");
    EXPECT_EQ(appData().activeBrushSettings()->color(), brushBefore);

    tap(*bar().eyedropperButton());
    EXPECT_EQ(appData().toolSelected(), kEyedropper);
    host.step(1);
    EXPECT_FALSE(picker->isShowing());
}

TEST_F(ToolbarRealColorPicker, AChipDroppedOnSwatchThreeChangesThePagesSwatchThree) {
    ASSERT_TRUE(picker);
    // The neighbouring swatch is compared with this afterwards, so a drop that overwrote more than
    // its target would show. Swatches count from 0 in the lists but from 1 in the palette's
    // accessors: index 2 is swatchColor3.
    const auto before = page->palette()->colors();
    dragAndDrop(centerOf(*chipSource), centerOf(*bar().colorPaletteThemeView()->swatches()[2]));
    EXPECT_EQ(page->palette()->swatchColor3(), chipSource->chip);
    EXPECT_EQ(page->palette()->colors()[1], before[1]);
    EXPECT_EQ(picker->palette()[2], chipSource->chip);
}

TEST_F(ToolbarRealColorPicker, ThemesTabBandsAndTilesReachTheToolAndThePalette) {
    ASSERT_TRUE(picker);
    // Emptied first, so that the theme added below is the one behind the tile with index 0.
    model->colorThemes()->removeExistingThemes();
    auto theme = model->colorThemes()->addTheme();
    std::vector<KPXColorValuePtr> five;
    // Red rises by 0.1 for each index, from 0 to 0.4, which keeps the five colours distinct and
    // lets the check tell band 3 from its neighbours.
    for (int i = 0; i < 5; ++i) {
        five.push_back(KPXColorValue::colorWithRedGreenBlue(0.1f * i, 0.2f, 0.9f));
        theme->setThemeColor(i, five.back());
    }
    ASSERT_EQ(model->colorThemes()->numberOfThemes(), 1);
    toolbar->colorThemesChange();
    tap(*bar().disclosureButton());
    host.step(0.5);
    EXPECT_TRUE(picker->isExpanded());
    tap(*picker->tabbedView()->tintraButton());
    host.step(0.1);
    // Looked up after the panel is expanded and the tab chosen, when the grid has had time to lay
    // out its tiles.
    auto tile = firstTile();
    ASSERT_TRUE(tile);
    const cg::Rect band = tile->themeView()->frameForColor(3);
    host.tap(window, tile->themeView()->convertPointToView({band.midX(), band.midY()}, nullptr));
    EXPECT_EQ(appData().activeBrushSettings()->color(), five[3]);

    // The drag starts on the band that was just tapped, yet what arrives is the whole theme: the
    // recorded command holds the five colours, not the one under the finger.
    dragAndDrop(tile->themeView()->convertPointToView({band.midX(), band.midY()}, nullptr),
                centerOf(*bar().colorPaletteThemeView()->swatches()[1]));
    ASSERT_EQ(themeCommands->themesSet.size(), 1u);
    EXPECT_EQ(themeCommands->themesSet[0], five);
}

}  // namespace
