#pragma once
// One saved theme in the theme row: its five colours as bands, an empty grey tile when it has none. A
// long press drags the theme; the drag carries no data, drop targets know the tile by its class and read
// what the drag started with (the grid may hand the tile to another theme while the finger is down).

#include <memory>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_drag_data_types.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_color_theme_view.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "framework/Classes/uikit/kpx_grid_view_tile.h"

class KPXThemePickerTileView : public KPXGridViewTile, public KPXDraggable {
public:
    // A tile with its (empty) theme view.
    static std::shared_ptr<KPXThemePickerTileView> make();
    KPXThemePickerTileView() : KPXGridViewTile(cg::Rect{}) {}

    // Five colours, or none for an empty tile. The same colours again change nothing.
    void setTheme(const std::vector<KPXColorValuePtr>& theme);
    const std::vector<KPXColorValuePtr>& theme() const { return theme_; }
    // The theme's index among the saved themes.
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    const std::shared_ptr<KPXColorThemeView>& themeView() const { return themeView_; }

    // The theme's own object; nil for an empty tile, which the grid then never selects or taps.
    ns::Variant identifier() const override;
    int indexOfColorAtPoint(cg::Point p) const;

    // The index and colours the tile's latest drag started with.
    int draggedIndex() const { return draggedIndex_; }
    const std::vector<KPXColorValuePtr>& draggedTheme() const { return draggedTheme_; }

    void dragManagerStartDraggingInViewAtLocation(KPXDragManager& manager, const ui::ViewPtr& view,
                                                  cg::Point location) override;

private:
    void build();

    std::vector<KPXColorValuePtr> theme_;
    std::shared_ptr<KPXColorThemeArray> themeObject_;
    int index_ = 0;
    std::shared_ptr<KPXColorThemeView> themeView_;
    int draggedIndex_ = -1;
    std::vector<KPXColorValuePtr> draggedTheme_;
};
