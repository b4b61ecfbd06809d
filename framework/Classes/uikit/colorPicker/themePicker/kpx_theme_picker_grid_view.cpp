/*
 * Shows the coordinator's saved themes as a single row of tiles and acts as data source for the
 * inner grid view. The grid asks for a tile count and then for tiles, and each answer is read
 * afresh from the coordinator, so a change to the themes shows after a reload. A tap on a tile's
 * band selects that colour, while a palette theme dropped on the row is added to the saved themes.
 * Without a coordinator the row holds just empty tiles, and taps and drops change no themes.
 */
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_grid_view.h"

#include <algorithm>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_palette_theme_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_drag_data_types.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tile_view.h"
#include "framework/Classes/uikit/kpx_view_constants.h"

std::shared_ptr<KPXThemePickerGridView> KPXThemePickerGridView::createInstanceWithFrame(const cg::Rect& frame) {
    auto view = std::make_shared<KPXThemePickerGridView>(frame);
    view->build();
    return view;
}

KPXThemePickerGridView::KPXThemePickerGridView(const cg::Rect& frame) : ui::View(frame) {}

const std::string& KPXThemePickerGridView::tileIdentifier() {
    static const std::string identifier = "ThemePickerTileView";
    return identifier;
}

void KPXThemePickerGridView::build() {
    const cg::Size size = frame().size;
    backgroundHighlightLayer_ = ca::GradientLayer::make();
    backgroundHighlightLayer_->setFrame({0, 0, size.width, size.height});
    backgroundHighlightLayer_->setColors(
        {kpx::UIColorWithHex(0xCCCCCC, 1), kpx::UIColorWithHex(0xFFFFFF, 1), kpx::UIColorWithHex(0xCCCCCC, 1)});
    backgroundHighlightLayer_->setLocations({0, 0.5, 1});
    backgroundHighlightLayer_->setHidden(true);
    // Index 0 puts the gradient behind the grid view, whose layer is added later.
    layer()->insertSublayerAtIndex(backgroundHighlightLayer_, 0);

    gridView_ = KPXGridView::make({0, 10, size.width, 211});
    gridView_->setAccessibilityLabel("themePickerGridView");
    // shared_from_this() needs a shared_ptr that already owns the object, which is why this setup
    // runs from the factory after make_shared and not in the constructor.
    gridView_->setDataSource(std::static_pointer_cast<KPXThemePickerGridView>(shared_from_this()));
    gridView_->setMultiSelect(false);
    addSubview(gridView_);
    // The metrics are set before the first reload, so the grid has its tile sizes when it loads.
    setGridMetrics();
    gridView_->reloadData();
}

void KPXThemePickerGridView::setGridMetrics() {
    const bool pad = KPXViewConstants::layoutType() != 0;
    KPXGridViewMetrics m;
    m.variableRows = false;
    m.gridRows = 1;
    m.gridColumns = 0;
    m.gridLeftRightBorder = pad ? 12 : 10;
    m.gridTopBottomBorder = 0;
    m.tileWidth = pad ? 75 : 50;
    m.tileHeight = 200;
    // Column and row sizes are the tile plus a gap: 75 + 12 = 87 and 200 + 12 = 212 on the larger
    // layout, 50 + 10 = 60 and 200 + 10 = 210 on the other. Change them together with the tile
    // size.
    m.columnWidth = pad ? 87.0f : 60.0f;
    m.rowHeight = pad ? 212.0f : 210.0f;
    gridView_->setGridMetrics(m);
}

void KPXThemePickerGridView::reloadGridData() { gridView_->reloadData(); }

void KPXThemePickerGridView::scrollGridViewToTop(bool animated) { gridView_->scrollViewToTop(animated); }

std::int32_t KPXThemePickerGridView::getNumberOfTiles(KPXGridView&) {
    auto coordinator = colorPickerViewCoordinator();
    const std::int32_t themes = coordinator ? std::max(coordinator->numberOfThemesInColorPicker(), 0) : 0;
    // A short list still fills the row with empty tiles.
    return std::max(themes, KPXViewConstants::layoutType() != 0 ? 4 : 3);
}

KPXGridViewTilePtr KPXThemePickerGridView::getTileViewTileForCell(KPXGridView& grid, std::int32_t cell) {
    auto coordinator = colorPickerViewCoordinator();
    const std::int32_t themes = coordinator ? coordinator->numberOfThemesInColorPicker() : 0;
    // Cells past the theme count are valid up to the padded tile count. With 2 themes on layout
    // type 0 the count is 3: cells 0 and 1 show themes and cell 2 is empty.
    if (cell < 0 || cell >= getNumberOfTiles(grid)) return nullptr;
    auto tile = std::dynamic_pointer_cast<KPXThemePickerTileView>(grid.dequeueReusableTileWithIdentifier(tileIdentifier()));
    // Reached when the grid has no tile to reuse or hands back one of another class. The border is
    // applied once here, and reused tiles keep it.
    if (!tile) {
        tile = KPXThemePickerTileView::make();
        kpx::UIViewApplyRoundedCornersMaskWithBorder(*tile, 2, kpx::UIColorWithHex(0x000000, 0.1f), 1);
    }
    // This also proves that the coordinator exists, because the theme count is 0 without one.
    if (cell < themes) {
        tile->setTheme(coordinator->getThemeAtIndex(cell));
        tile->setIndex(cell);
    } else {
        // A reused tile may still hold an earlier theme, so it has to be cleared.
        tile->setTheme({});
    }
    return tile;
}

void KPXThemePickerGridView::singleTapOnTileActionTapLocationTappedTile(std::int32_t, cg::Point location,
                                                                        KPXGridViewTile& tapped) {
    auto* tile = dynamic_cast<KPXThemePickerTileView*>(&tapped);
    if (!tile) return;
    // The tap arrives in the grid view's coordinates and must be converted to the tile's own
    // before the band lookup.
    const int index = tile->indexOfColorAtPoint(tile->convertPointFromView(location, gridView_.get()));
    const auto& theme = tile->theme();
    // Covers taps outside the bands, empty tiles, whose theme has size 0, and null entries.
    if (index < 0 || index >= static_cast<int>(theme.size()) || !theme[static_cast<std::size_t>(index)]) return;
    if (auto coordinator = colorPickerViewCoordinator()) coordinator->selectColor(theme[static_cast<std::size_t>(index)]);
}

// Both the data type and the source view must match, so a saved theme's own tile dragged across
// the row neither lights it up nor adds a copy.
bool KPXThemePickerGridView::isPaletteThemeDrag(const ui::ViewPtr& src, const std::string& type) {
    return type == KPXDragDataTypesPrivate::dragDataTypeColorTheme() &&
           std::dynamic_pointer_cast<KPXColorPaletteThemeView>(src) != nullptr;
}

void KPXThemePickerGridView::dragManagerEnterSrcViewDataDataTypeAtLocation(KPXDragManager&, const ui::ViewPtr& src,
                                                                          const ns::Variant&, const std::string& type,
                                                                          cg::Point) {
    if (isPaletteThemeDrag(src, type)) backgroundHighlightLayer_->setHidden(false);
}

void KPXThemePickerGridView::dragManagerExitSrcViewDataDataTypeAtLocation(KPXDragManager&, const ui::ViewPtr& src,
                                                                         const ns::Variant&, const std::string& type,
                                                                         cg::Point) {
    if (isPaletteThemeDrag(src, type)) backgroundHighlightLayer_->setHidden(true);
}

void KPXThemePickerGridView::dragManagerAcceptDropDataDataTypeAtLocation(KPXDragManager&, const ui::ViewPtr& src,
                                                                        const ns::Variant& data,
                                                                        const std::string& type, cg::Point) {
    if (!isPaletteThemeDrag(src, type)) return;
    // Hidden before the payload is examined, so the highlight does not stay on when the data turns
    // out not to be a theme array.
    backgroundHighlightLayer_->setHidden(true);
    auto theme = data.objectAs<KPXColorThemeArray>();
    if (!theme) return;
    if (auto coordinator = colorPickerViewCoordinator()) coordinator->addTheme(theme->colors());
    // Reloading after addTheme lets the grid ask for the new count and tiles; scrolling comes
    // last, on the reloaded row.
    gridView_->reloadData();
    gridView_->scrollViewToTop(true);
}
