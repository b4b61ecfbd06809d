/*
 * Tests the themes tab, the palette column and the drags between them, first the band arithmetic
 * alone and then complete gestures in a headless window. A press held long enough makes the view
 * under it start a drag with the shared drag manager, which carries a payload and a type name;
 * moving highlights a target that accepts them, and releasing drops them there. The results are
 * read from the recording coordinator's log and lists. It changes its own themes only when
 * storesThemes is set, so tests that expect the row to change set it before the release. Touches
 * must run in the order press, moveTo, release.
 */
#include <gtest/gtest.h>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_palette_theme_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_drag_data_types.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_drag_view.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tab_view.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tile_view.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/view_controller.h"
#include "testing/framework/recording_color_picker_coordinator.h"

namespace {

using kpx::testing::RecordingColorPickerCoordinator;
using Theme = std::vector<KPXColorValuePtr>;

// The red component rises by 0.1 from band to band, so a test can tell bands apart. Each call
// creates new colour objects, which lets the reload test compare equal colours with different
// pointers.
Theme greys(float base) {
    Theme t;
    for (int i = 0; i < 5; ++i) t.push_back(KPXColorValue::colorWithRedGreenBlue(base + i * 0.1f, base, base));
    return t;
}

TEST(ColorThemeView, BandsMeetWithoutGapsAndPointsFindTheirBand) {
    // Band edges are rounded and the heights follow from them. At 198 a fifth is 39.6, so the
    // edges 39.6, 79.2, 118.8 and 158.4 become 40, 79, 119 and 158, and the heights alternate
    // between 40 and 39. At 7 the edges are 1, 3, 4 and 6. Rounding each height by itself would
    // leave gaps or overlaps.
    const struct {
        double height;
        std::vector<double> ys, heights;
    } cases[] = {
        {200, {0, 40, 80, 120, 160}, {40, 40, 40, 40, 40}},
        {198, {0, 40, 79, 119, 158}, {40, 39, 40, 39, 40}},
        {7, {0, 1, 3, 4, 6}, {1, 2, 1, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        KPXColorThemeView view({0, 0, 50, c.height});
        view.setFromTheme(greys(0.1f));
        ASSERT_EQ(view.colors().size(), 5u);
        for (int i = 0; i < 5; ++i) {
            const cg::Rect band = view.frameForColor(i);
            EXPECT_EQ(band.origin.y, c.ys[i]);
            EXPECT_EQ(band.size.height, c.heights[i]);
            EXPECT_EQ(band.size.width, 50);
            // Every point of the band maps back to it.
            EXPECT_EQ(view.indexOfColorAtPoint({10, band.origin.y + band.size.height / 2}), i);
        }
        // An index outside 0 to 4 gives an empty rectangle instead of reading past the five
        // colours.
        EXPECT_EQ(view.frameForColor(-1), (cg::Rect{0, 0, 0, 0}));
        EXPECT_EQ(view.frameForColor(5), (cg::Rect{0, 0, 0, 0}));
        // Points outside the view give an index outside 0 to 4, not one fixed value, so a caller
        // has to check both ends before using it.
        EXPECT_LT(view.indexOfColorAtPoint({10, -1}), 0);
        EXPECT_GE(view.indexOfColorAtPoint({10, c.height + 1}), 5);
    }
    // With no height there is no band to find, and the answer must be -1 rather than the result of
    // a division by zero.
    KPXColorThemeView flat({0, 0, 50, 0});
    flat.setFromTheme(greys(0.1f));
    EXPECT_EQ(flat.indexOfColorAtPoint({1, 1}), -1);
    flat.setFromTheme({});
    EXPECT_TRUE(flat.colors().empty());
}

// A draggable colour chip, as the tool flyouts offer one.
struct ChipSource : ui::View, KPXDraggable {
    using ui::View::View;
    // Held as a variant so that a test can swap the colour for something that is not one.
    ns::Variant data = KPXColorValue::colorWithRedGreenBlue(0, 1, 0);
    // Answers the drag manager's request to start by naming itself as the source and giving a 20
    // by 20 image, the payload and the chip type. shared_from_this needs the chip to be owned by a
    // shared_ptr, as it is in build.
    void dragManagerStartDraggingInViewAtLocation(KPXDragManager& m, const ui::ViewPtr&, cg::Point) override {
        m.beginDragDragImageDataDataType(std::static_pointer_cast<ui::View>(shared_from_this()),
                                         ui::View::make({0, 0, 20, 20}), data, KPXDragDataTypes::dragDataTypeColorChip());
    }
};

// The themes tab at the left, the palette column to its right and a colour chip below, in one window.
class ThemePicker : public ::testing::Test {
protected:
    void SetUp() override { build(kpx::kUserInterfaceIdiomPad); }
    // The drag manager is a single shared object that outlives the fixture. A drag left over from
    // a failed test is cleared first, then the manager is detached from the window that is about
    // to go away.
    void TearDown() override {
        KPXDragManager::instance()->clearDrag();
        KPXDragManager::instance()->initializeWithWindow(nullptr);
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
    }
    // Runs from SetUp for the pad, and again after an explicit TearDown for the phone. The idiom
    // is set first because the number of empty tiles depends on it.
    void build(int idiom) {
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        window = host.makeWindow();
        root = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, root);
        coordinator = std::make_shared<RecordingColorPickerCoordinator>();
        // Tab 2 is the themes tab. With any other value a long press on the palette would not
        // start a drag.
        coordinator->tab = 2;
        coordinator->palette = greys(0.05f);
        tab = KPXThemePickerTabView::createInstanceWithFrame({0, 0, 365, 316});
        tab->setColorPickerViewCoordinator(coordinator);
        root->view()->addSubview(tab);
        palette = KPXColorPaletteThemeView::createColorPaletteThemeView({450, 50, 75, 200});
        // The coordinator and its palette have to be in place before setSwatches, which paints the
        // swatches from them.
        palette->setColorPickerViewCoordinator(coordinator);
        palette->setSwatches();
        root->view()->addSubview(palette);
        chip = std::make_shared<ChipSource>(cg::Rect{450, 500, 40, 40});
        root->view()->addSubview(chip);
        // The manager is given the window once the views are in it, and the step lets layout
        // finish before a test computes touch points.
        KPXDragManager::instance()->initializeWithWindow(window);
        host.step(0.05);
    }
    // Theme i starts at 0.05 * i, so themes differ and a mix-up shows. Theme 1 therefore has the
    // same colours as greys(0.05f), which the reload test makes use of. The tab has to be told to
    // reload, as changing the coordinator's list does not reach the grid by itself.
    void setThemes(std::size_t count) {
        coordinator->themes.clear();
        for (std::size_t i = 0; i < count; ++i) coordinator->themes.push_back(greys(0.05f * static_cast<float>(i)));
        tab->reloadGridData();
        host.step(0.05);
    }
    std::shared_ptr<KPXGridView> grid() const { return tab->themePickerGridView()->gridView(); }
    // Returns the tiles now in the container, in subview order, the empty ones included. Tiles can
    // be replaced by a reload or by scrolling, so fetch them again afterwards.
    std::vector<std::shared_ptr<KPXThemePickerTileView>> tiles() const {
        std::vector<std::shared_ptr<KPXThemePickerTileView>> out;
        for (const auto& v : grid()->tileContainerView()->subviews())
            if (auto t = std::dynamic_pointer_cast<KPXThemePickerTileView>(v)) out.push_back(t);
        return out;
    }
    // The centre of a tile's band in window coordinates.
    cg::Point bandPoint(const KPXThemePickerTileView& tile, int band) const {
        const cg::Rect r = tile.themeView()->frameForColor(band);
        return tile.themeView()->convertPointToView({r.midX(), r.midY()}, nullptr);
    }
    cg::Point centreOf(const ui::View& v) const {
        return v.convertPointToView({v.bounds().midX(), v.bounds().midY()}, nullptr);
    }
    // Holding for 0.35 seconds is long enough for the long press that starts a drag. The returned
    // touch is still down and has to go to release, or it stays active.
    ui::TouchPtr press(cg::Point p) {
        auto t = host.touchDown(window, p);
        host.step(0.35);
        return t;
    }
    void moveTo(const ui::TouchPtr& t, cg::Point p) {
        host.touchMove(t, p);
        host.step(0.02);
    }
    void release(const ui::TouchPtr& t) {
        host.touchUp(t);
        host.step(0.05);
    }
    std::shared_ptr<KPXDragManager> manager() const { return KPXDragManager::instance(); }

    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RecordingColorPickerCoordinator> coordinator;
    std::shared_ptr<KPXThemePickerTabView> tab;
    std::shared_ptr<KPXColorPaletteThemeView> palette;
    std::shared_ptr<ChipSource> chip;
};

TEST_F(ThemePicker, AnEmptyRowShowsFourEmptyTilesOnThePadThatIgnoreTapsAndDrags) {
    setThemes(0);
    ASSERT_EQ(tiles().size(), 4u);
    // The row is filled up with placeholders, and a nil identifier is what tells them from tiles
    // that stand for a theme.
    for (const auto& t : tiles()) EXPECT_TRUE(t->identifier().isNil());
    host.tap(window, bandPoint(*tiles()[0], 2));
    // A long press on a placeholder must not start a drag, as there is no theme to carry.
    auto t = press(bandPoint(*tiles()[1], 1));
    EXPECT_FALSE(manager()->dragInProgress());
    release(t);
    EXPECT_TRUE(coordinator->log.empty());
}

TEST_F(ThemePicker, AnEmptyRowShowsThreeEmptyTilesOnThePhone) {
    // SetUp has already built the pad version, so it is taken down first; changing the idiom alone
    // would leave the pad layout in place.
    TearDown();
    build(kpx::kUserInterfaceIdiomPhone);
    setThemes(0);
    EXPECT_EQ(tiles().size(), 3u);
    EXPECT_EQ(tab->themeExtractionButton()->frame(), (cg::Rect{15, 270, 51, 34}));
    // The target is 51 wide and starts 63 from the right edge, which leaves a margin of 12: 302 +
    // 51 = 353 of 365.
    EXPECT_EQ(tab->themePickerDeleteView()->frame(), (cg::Rect{365 - 63, 270, 51, 34}));
}

TEST_F(ThemePicker, TenThemesMakeTenTilesInARowThatScrolls) {
    setThemes(10);
    EXPECT_EQ(grid()->dataSource()->getNumberOfTiles(*grid()), 10);
    // Tiles are 75 wide with a gap of 12, so each further tile adds 87: 75 + 783 = 858, and a
    // margin of 12 at both ends makes 882.
    EXPECT_EQ(grid()->contentSize().width, 75 + 87 * 9 + 2 * 12);
    EXPECT_GT(grid()->contentSize().width, grid()->bounds().size.width);
    // Scrolls to the far end, content width less visible width, so that the last tile has to be
    // present. Its index and theme are checked together, since an index paired with another
    // theme's colours would be wrong too.
    grid()->setContentOffset({grid()->contentSize().width - grid()->bounds().size.width, 0});
    host.step(0.05);
    bool lastShown = false;
    for (const auto& t : tiles()) lastShown = lastShown || (t->index() == 9 && t->theme() == coordinator->themes[9]);
    EXPECT_TRUE(lastShown);
}

TEST_F(ThemePicker, ATapOnABandPicksThatColour) {
    setThemes(2);
    auto tile = tiles()[1];
    ASSERT_EQ(tile->index(), 1);
    EXPECT_EQ(tile->themeView()->frame().size, (cg::Size{75, 200}));
    host.tap(window, bandPoint(*tile, 3));
    ASSERT_EQ(coordinator->selected.size(), 1u);
    // Compares pointers: the tap passes on the coordinator's own colour object, not a copy.
    EXPECT_EQ(coordinator->selected[0], coordinator->themes[1][3]);
}

TEST_F(ThemePicker, TheCaptureButtonReportsItsTap) {
    host.tap(window, centreOf(*tab->themeExtractionButton()));
    EXPECT_EQ(coordinator->log, (std::vector<std::string>{"capture"}));
}

TEST_F(ThemePicker, ThePaletteDroppedOnTheRowIsAddedAsAThemeAndTheRowReturnsToItsStart) {
    setThemes(10);
    // Starts from a scrolled position, as otherwise the return to the start could not be seen.
    grid()->setContentOffset({200, 0});
    // The press lands on one swatch, but what is dragged is the whole palette, with the theme
    // type.
    auto t = press(centreOf(*palette->swatches()[2]));
    ASSERT_TRUE(manager()->dragInProgress());
    EXPECT_EQ(manager()->dragDataType(), "ColorTheme");
    moveTo(t, {150, 150});
    EXPECT_FALSE(tab->themePickerGridView()->backgroundHighlightLayer()->isHidden());
    // Must be set before the release, because the drop is handled there. Without it the
    // coordinator would record the theme but the row would still count 10.
    coordinator->storesThemes = true;
    release(t);
    host.step(1);  // the row scrolls back with animation
    EXPECT_TRUE(tab->themePickerGridView()->backgroundHighlightLayer()->isHidden());
    ASSERT_EQ(coordinator->added.size(), 1u);
    EXPECT_EQ(coordinator->added[0], coordinator->palette);
    EXPECT_EQ(grid()->contentOffset(), (cg::Point{0, 0}));
    EXPECT_EQ(grid()->dataSource()->getNumberOfTiles(*grid()), 11);
}

TEST_F(ThemePicker, ATileOverTheDeleteTargetTurnsBlueAndDeletesItsTheme) {
    setThemes(3);
    auto tile = tiles()[2];
    auto t = press(bandPoint(*tile, 1));
    ASSERT_TRUE(manager()->dragInProgress());
    auto image = std::dynamic_pointer_cast<KPXThemeDragView>(manager()->dragImageView());
    ASSERT_TRUE(image);
    // Reads the border afresh at each call, since the same drag image changes colour as it enters
    // and leaves the target.
    auto border = [&] { return image->themeDragViewHighlight()->layer()->borderColor(); };
    EXPECT_EQ(border(), kpx::UIColorWithHex(0x000000, 0.1f));
    moveTo(t, centreOf(*tab->themePickerDeleteView()));
    EXPECT_EQ(border(), kpx::UIColorWithHex(0x0178CF, 1));
    EXPECT_FALSE(image->deleteBadgeView()->isHidden());
    EXPECT_FALSE(tab->themePickerDeleteView()->deleteThemeHighlightedView()->isHidden());
    // A point away from the target has to undo all three signs of a pending deletion: the border,
    // the badge and the target's highlighted view.
    moveTo(t, {200, 600});
    EXPECT_EQ(border(), kpx::UIColorWithHex(0x000000, 0.1f));
    EXPECT_TRUE(image->deleteBadgeView()->isHidden());
    EXPECT_TRUE(tab->themePickerDeleteView()->deleteThemeHighlightedView()->isHidden());
    moveTo(t, centreOf(*tab->themePickerDeleteView()));
    coordinator->storesThemes = true;
    release(t);
    // The log gives the theme's index from 0, the same number as the tile's.
    EXPECT_EQ(coordinator->log, (std::vector<std::string>{"deleteTheme 2"}));
    // The row was read again: two themes, then empty tiles.
    int withTheme = 0;
    for (const auto& tile : tiles()) withTheme += tile->identifier().isNil() ? 0 : 1;
    EXPECT_EQ(withTheme, 2);
}

TEST_F(ThemePicker, TilesDroppedOnTheRowAndChipsDroppedOnTheRowDoNothing) {
    setThemes(3);
    auto t = press(bandPoint(*tiles()[0], 1));
    // The row takes palettes but not its own tiles, so no highlight appears and the drop adds no
    // second copy of a theme.
    moveTo(t, bandPoint(*tiles()[2], 4));
    EXPECT_TRUE(tab->themePickerGridView()->backgroundHighlightLayer()->isHidden());
    release(t);
    t = press(centreOf(*chip));
    ASSERT_TRUE(manager()->dragInProgress());
    // A chip carries a single colour under another type name, so the row refuses it as well,
    // although the drag itself has started.
    moveTo(t, bandPoint(*tiles()[1], 2));
    EXPECT_TRUE(tab->themePickerGridView()->backgroundHighlightLayer()->isHidden());
    release(t);
    EXPECT_TRUE(coordinator->log.empty());
}

// A synchronisation that ends during a tile drag reloads the row with other themes.
TEST_F(ThemePicker, AReloadDuringATileDragNeverDeletesAnotherTheme) {
    // Deletion goes by index, but only while that index still holds equal colours. Colours are
    // compared by value, so new objects with the same colours still match. After an insertion in
    // front, index 1 holds a different theme, and after the resize it holds none; both leave the
    // log empty rather than delete the wrong theme.
    const struct {
        const char* what;
        std::function<void(RecordingColorPickerCoordinator&)> change;
        std::vector<std::string> log;
    } cases[] = {
        {"same themes", [](RecordingColorPickerCoordinator&) {}, {"deleteTheme 1"}},
        {"same colours, new objects", [](RecordingColorPickerCoordinator& c) { c.themes[1] = greys(0.05f); },
         {"deleteTheme 1"}},
        {"a theme inserted before", [](RecordingColorPickerCoordinator& c) { c.themes.insert(c.themes.begin(), greys(0.7f)); },
         {}},
        {"the theme gone", [](RecordingColorPickerCoordinator& c) { c.themes.resize(1); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes the coordinator's list, so the themes are set anew. The log is cleared
        // too, as the coordinator is shared by all cases.
        setThemes(3);
        coordinator->log.clear();
        auto t = press(bandPoint(*tiles()[1], 0));
        ASSERT_TRUE(manager()->dragInProgress());
        // The list changes and the grid reloads while the finger is still down, so the drag now
        // refers to a tile that may have been replaced.
        c.change(*coordinator);
        tab->reloadGridData();
        host.step(0.02);
        moveTo(t, centreOf(*tab->themePickerDeleteView()));
        release(t);
        EXPECT_EQ(coordinator->log, c.log);
    }
}

TEST_F(ThemePicker, SwatchesUnderDragPointsCountFromTheTopAndBoundariesBelongAbove) {
    // Swatches are 40 high and numbered from 1, with 0 for none. A boundary counts for the swatch
    // above it: y = 90 is still 1, 90.01 is 2, and 170 is 3. Points above the column count as the
    // first swatch, points below its end at 250 as none. The x of -400 shows that the horizontal
    // position plays no part.
    const double top = 50, h = 200;
    const struct {
        double y;
        int swatch;
    } cases[] = {{top - 30, 1}, {top, 1}, {top + 0.2 * h, 1}, {top + 0.2 * h + 0.01, 2}, {top + 0.6 * h, 3},
                 {top + 0.8 * h + 1, 5}, {top + h, 5}, {top + h + 0.5, 0}, {top + h + 100, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(palette->getSwatchIndexForPoint(*manager(), {-400, c.y}), c.swatch) << c.y;
}

TEST_F(ThemePicker, AChipDroppedOnASwatchPaintsItAndReportsItsNumber) {
    auto t = press(centreOf(*chip));
    moveTo(t, centreOf(*palette->swatches()[2]));
    EXPECT_FALSE(palette->colorSwatchHighlight()->isHidden());
    // The third swatch lies at y 80 in the palette, 75 wide and 40 high. The highlight reaches 5
    // beyond it on each side, which gives -5, 75, 85 and 50.
    EXPECT_EQ(palette->colorSwatchHighlight()->frame(), (cg::Rect{-5, 75, 85, 50}));
    release(t);
    EXPECT_TRUE(palette->colorSwatchHighlight()->isHidden());
    EXPECT_EQ(palette->swatches()[2]->backgroundColor(), cg::Color::rgb(0, 1, 0, 1));
    // The reported number counts from 1, so swatches()[2] appears as 3.
    EXPECT_EQ(coordinator->log, (std::vector<std::string>{"paletteColorChanged 3 RGB: 0 1 0"}));
}

TEST_F(ThemePicker, ChipsBelowTheColumnOrWithoutAColourChangeNothing) {
    // Just below the column the point is still on the palette view's neighbourhood: use the view's
    // own drop call, as the drag manager makes it.
    palette->dragManagerAcceptDropDataDataTypeAtLocation(*manager(), chip, KPXColorValue::colorWithRedGreenBlue(1, 0, 0),
                                                        KPXDragDataTypes::dragDataTypeColorChip(), {460, 251});
    // This point lies within the column, at the second swatch, so it is the payload that stops the
    // drop: a string instead of a colour.
    palette->dragManagerAcceptDropDataDataTypeAtLocation(*manager(), chip, ns::Variant("red"),
                                                        KPXDragDataTypes::dragDataTypeColorChip(), {460, 100});
    // Repeats the case through a whole gesture. The payload is swapped before the press, because
    // the chip hands it over when the drag begins.
    chip->data = ns::Variant("not a colour");
    auto t = press(centreOf(*chip));
    moveTo(t, centreOf(*palette->swatches()[0]));
    release(t);
    EXPECT_TRUE(coordinator->log.empty());
    EXPECT_EQ(palette->swatches()[0]->backgroundColor(), coordinator->palette[0]->asUIColorWithOpacity(1));
}

TEST_F(ThemePicker, ATileDroppedOnThePaletteReplacesAllFive) {
    setThemes(2);
    auto t = press(bandPoint(*tiles()[1], 2));
    moveTo(t, centreOf(*palette->swatches()[4]));
    // A theme replaces the whole palette, so the highlight for the full column appears, whichever
    // swatch is under the finger.
    EXPECT_FALSE(palette->colorThemeHighlight()->isHidden());
    release(t);
    EXPECT_TRUE(palette->colorThemeHighlight()->isHidden());
    EXPECT_EQ(coordinator->log, (std::vector<std::string>{"paletteChanged 5"}));
    ASSERT_EQ(coordinator->palettes.size(), 1u);
    // The coordinator receives the tile's own colour objects, in order, and the swatches are
    // repainted without a further call from the test.
    EXPECT_EQ(coordinator->palettes[0], coordinator->themes[1]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(palette->swatches()[i]->backgroundColor(), coordinator->themes[1][i]->asUIColorWithOpacity(1));
}

TEST_F(ThemePicker, ALongPressDragsThePaletteOnlyOnTheThemesTab) {
    // The tab is asked for at the time of the press, so changing it on the coordinator is enough
    // and nothing has to be rebuilt.
    for (int tabSelected : {0, 1, 2}) {
        SCOPED_TRACE(tabSelected);
        coordinator->tab = tabSelected;
        auto t = press(centreOf(*palette->swatches()[1]));
        EXPECT_EQ(manager()->dragInProgress(), tabSelected == 2);
        if (tabSelected == 2) {
            EXPECT_EQ(manager()->dragDataType(), "ColorTheme");
            // The payload is the palette wrapped in an array object, and the source is the palette
            // view, not the swatch that was pressed.
            auto data = manager()->dragData().objectAs<KPXColorThemeArray>();
            ASSERT_TRUE(data);
            EXPECT_EQ(data->colors(), coordinator->palette);
            EXPECT_EQ(manager()->srcView(), palette);
        }
        release(t);
    }
    // Without a drag the press ends as a tap on the swatch; the palette dropped back on itself does nothing.
    for (const auto& line : coordinator->log) EXPECT_EQ(line.rfind("selectColor", 0), 0u) << line;
    // In the last round the palette is released over itself. That must not count as a change, and
    // no theme is added either.
    EXPECT_TRUE(coordinator->palettes.empty());
    EXPECT_TRUE(coordinator->added.empty());
}

TEST_F(ThemePicker, TappingTheFifthSwatchPicksPaletteEntryFourWithoutAHighlight) {
    // A plain tap takes the path of picking, not of dropping, so neither highlight may show. Index
    // 4 is the fifth swatch, whose accessibility label counts from 1.
    host.tap(window, centreOf(*palette->swatches()[4]));
    ASSERT_EQ(coordinator->selected.size(), 1u);
    EXPECT_EQ(coordinator->selected[0], coordinator->palette[4]);
    EXPECT_TRUE(palette->colorSwatchHighlight()->isHidden());
    EXPECT_TRUE(palette->colorThemeHighlight()->isHidden());
    EXPECT_EQ(palette->swatches()[4]->accessibilityLabel(), "color5");
}

}  // namespace
