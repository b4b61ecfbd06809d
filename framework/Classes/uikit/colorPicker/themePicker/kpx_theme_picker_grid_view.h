#pragma once
// The theme tab's scrolling row of saved themes, one tile each, padded with empty tiles to fill the row.
// A tap on a band picks that colour; the palette's five colours dropped on the row are saved as a new
// theme (the row lights up while they hover over it).

#include <memory>
#include <string>

#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view_coordinator.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "framework/Classes/uikit/kpx_grid_view.h"
#include "platform/quartz/gradient_layer.h"

class KPXThemePickerGridView : public ui::View, public KPXGridViewDelegate, public KPXDroppable {
public:
    static std::shared_ptr<KPXThemePickerGridView> createInstanceWithFrame(const cg::Rect& frame);
    explicit KPXThemePickerGridView(const cg::Rect& frame);

    // The identifier the row's tiles are reused under.
    static const std::string& tileIdentifier();

    void setColorPickerViewCoordinator(std::weak_ptr<KPXColorPickerViewCoordinator> coordinator) {
        coordinator_ = std::move(coordinator);
    }
    std::shared_ptr<KPXColorPickerViewCoordinator> colorPickerViewCoordinator() const { return coordinator_.lock(); }
    const std::shared_ptr<KPXGridView>& gridView() const { return gridView_; }
    const ca::GradientLayerPtr& backgroundHighlightLayer() const { return backgroundHighlightLayer_; }

    void reloadGridData();
    void scrollGridViewToTop(bool animated);
    void setGridMetrics();

    // KPXGridViewDelegate
    std::int32_t getNumberOfTiles(KPXGridView& grid) override;
    KPXGridViewTilePtr getTileViewTileForCell(KPXGridView& grid, std::int32_t cell) override;
    bool allowSelection(KPXGridViewTile&) override { return true; }
    void singleTapOnTileActionTapLocationTappedTile(std::int32_t selectedBefore, cg::Point location,
                                                     KPXGridViewTile& tile) override;
    void tapHoldReleaseOnTileAction() override {}
    void selectionClearedAction() override {}
    void singleTapActionTappedTile(cg::Point, KPXGridViewTile*) override {}

    // KPXDroppable: only the palette's "ColorTheme" drag counts.
    void dragManagerEnterSrcViewDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                        const ns::Variant& data, const std::string& type,
                                                        cg::Point location) override;
    void dragManagerMoveSrcViewDataDataTypeAtLocation(KPXDragManager&, const ui::ViewPtr&, const ns::Variant&,
                                                       const std::string&, cg::Point) override {}
    void dragManagerExitSrcViewDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                       const ns::Variant& data, const std::string& type,
                                                       cg::Point location) override;
    void dragManagerAcceptDropDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                      const ns::Variant& data, const std::string& type,
                                                      cg::Point location) override;

private:
    void build();
    static bool isPaletteThemeDrag(const ui::ViewPtr& src, const std::string& type);

    std::shared_ptr<KPXGridView> gridView_;
    ca::GradientLayerPtr backgroundHighlightLayer_;
    std::weak_ptr<KPXColorPickerViewCoordinator> coordinator_;
};
