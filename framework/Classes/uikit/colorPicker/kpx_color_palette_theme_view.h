#pragma once
// The page palette's five colours as a column of swatches in the palette bar. A tap picks a swatch's
// colour. Dropped on the column, a colour chip replaces the swatch under it and a theme tile replaces all
// five; on the themes tab a long press drags the whole palette away as a "ColorTheme". Swatches are
// numbered 1 to 5 top to bottom; swatch n shows palette entry n - 1. Main thread only.

#include <array>
#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view_coordinator.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "platform/uikit/button.h"

class KPXColorPaletteThemeView : public ui::View, public KPXDraggable, public KPXDroppable {
public:
    static std::shared_ptr<KPXColorPaletteThemeView> createColorPaletteThemeView(const cg::Rect& frame);
    explicit KPXColorPaletteThemeView(const cg::Rect& frame) : ui::View(frame) {}

    void setColorPickerViewCoordinator(std::weak_ptr<KPXColorPickerViewCoordinator> coordinator) {
        coordinator_ = std::move(coordinator);
    }
    std::shared_ptr<KPXColorPickerViewCoordinator> colorPickerViewCoordinator() const { return coordinator_.lock(); }

    // Swatch n (1 to 5) shows the colour, opaque; other numbers do nothing.
    void setSwatchIndexToColor(int n, const KPXColorValuePtr& color);
    // All five from the coordinator's palette.
    void setSwatches();
    // The swatch highlight goes round swatch n (1 to 5).
    void moveSwatchHighlight(int n);
    // The swatch (1 to 5) under a point of the drag manager's root view; a point above the column counts as
    // swatch 1, one below it gives 0. Each boundary belongs to the swatch above it.
    int getSwatchIndexForPoint(KPXDragManager& manager, cg::Point point) const;
    // Picks palette entry k (0 to 4) and moves the swatch highlight to it.
    void selectSwatch(int k);
    void showColorSliderIndicator(bool show);
    void handleTapGesture(ui::GestureRecognizer& recognizer);

    // Swatch n at index n - 1.
    const std::array<std::shared_ptr<ui::Button>, 5>& swatches() const { return swatches_; }
    const ui::ViewPtr& currentThemeBorderContainerView() const { return container_; }
    const ui::ViewPtr& colorSwatchHighlight() const { return colorSwatchHighlight_; }
    const ui::ViewPtr& colorThemeHighlight() const { return colorThemeHighlight_; }

    void dragManagerStartDraggingInViewAtLocation(KPXDragManager& manager, const ui::ViewPtr& view,
                                                  cg::Point location) override;
    void dragManagerEnterSrcViewDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                        const ns::Variant& data, const std::string& type,
                                                        cg::Point location) override;
    void dragManagerMoveSrcViewDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                       const ns::Variant& data, const std::string& type,
                                                       cg::Point location) override;
    void dragManagerExitSrcViewDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                       const ns::Variant& data, const std::string& type,
                                                       cg::Point location) override;
    void dragManagerAcceptDropDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                      const ns::Variant& data, const std::string& type,
                                                      cg::Point location) override;

private:
    void build();
    void initGestureRecognizers();
    void initGestureRecognizersForColor(const std::shared_ptr<ui::Button>& swatch);
    // Palette entry k, or null when the coordinator has none.
    KPXColorValuePtr paletteEntry(int k) const;

    std::array<std::shared_ptr<ui::Button>, 5> swatches_;
    ui::ViewPtr container_;
    ui::ViewPtr colorSwatchHighlight_;
    ui::ViewPtr colorThemeHighlight_;
    std::weak_ptr<KPXColorPickerViewCoordinator> coordinator_;
};
