#pragma once
// The theme tab's delete target: a theme tile dropped on it deletes that theme. It lights up while a tile
// hovers over it and tells the drag image to show its delete look. Anything else dropped is ignored.

#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view_coordinator.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "platform/uikit/image_view.h"

class KPXThemePickerTabView;
class KPXThemePickerTileView;

class KPXThemePickerDeleteView : public ui::View, public KPXDroppable {
public:
    static constexpr const char* kNormalImageName = "kpx_btn_delete_theme_normal.png";
    static constexpr const char* kHighlightedImageName = "kpx_btn_delete_theme_highlighted.png";

    static std::shared_ptr<KPXThemePickerDeleteView> createInstanceWithFrameOwningView(
        const cg::Rect& frame, std::weak_ptr<KPXThemePickerTabView> owningView);
    explicit KPXThemePickerDeleteView(const cg::Rect& frame) : ui::View(frame) {}

    void setColorPickerViewCoordinator(std::weak_ptr<KPXColorPickerViewCoordinator> coordinator) {
        coordinator_ = std::move(coordinator);
    }
    std::shared_ptr<KPXColorPickerViewCoordinator> colorPickerViewCoordinator() const { return coordinator_.lock(); }
    std::shared_ptr<KPXThemePickerTabView> owningView() const { return owningView_.lock(); }
    const std::shared_ptr<ui::ImageView>& deleteThemeView() const { return deleteThemeView_; }
    const std::shared_ptr<ui::ImageView>& deleteThemeHighlightedView() const { return deleteThemeHighlightedView_; }

    void dragManagerEnterSrcViewDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                        const ns::Variant& data, const std::string& type,
                                                        cg::Point location) override;
    void dragManagerMoveSrcViewDataDataTypeAtLocation(KPXDragManager&, const ui::ViewPtr&, const ns::Variant&,
                                                       const std::string&, cg::Point) override {}
    void dragManagerExitSrcViewDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                       const ns::Variant& data, const std::string& type,
                                                       cg::Point location) override;
    // Deletes the dragged theme only while the saved theme at the drag's index still has the colours the
    // drag started with: the row may have been reloaded with other themes meanwhile (a synchronisation
    // ending mid-drag), and the index would then name another theme.
    void dragManagerAcceptDropDataDataTypeAtLocation(KPXDragManager& manager, const ui::ViewPtr& src,
                                                      const ns::Variant& data, const std::string& type,
                                                      cg::Point location) override;

private:
    void build();

    std::shared_ptr<ui::ImageView> deleteThemeView_;
    std::shared_ptr<ui::ImageView> deleteThemeHighlightedView_;
    std::weak_ptr<KPXThemePickerTabView> owningView_;
    std::weak_ptr<KPXColorPickerViewCoordinator> coordinator_;
};

// Whether two themes hold the same colours: same spaces and components, entry by entry.
bool KPXThemesHaveSameColors(const std::vector<KPXColorValuePtr>& a, const std::vector<KPXColorValuePtr>& b);
