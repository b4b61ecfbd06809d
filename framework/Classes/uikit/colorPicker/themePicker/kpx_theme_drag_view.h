#pragma once
// What follows the finger while a theme tile is dragged: the theme's bands in a grey frame, which turns
// blue and shows a delete badge while the drag is over the delete target.

#include <memory>

#include "framework/Classes/uikit/colorPicker/themePicker/kpx_color_theme_view.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "platform/uikit/image_view.h"

class KPXThemeDragView : public ui::View, public KPXDragging {
public:
    static constexpr const char* kBadgeImageName = "kpx_badge_delete.png";

    static std::shared_ptr<KPXThemeDragView> createInstanceWithFrame(const cg::Rect& frame);
    explicit KPXThemeDragView(const cg::Rect& frame) : ui::View(frame) {}

    void setTheme(const std::vector<KPXColorValuePtr>& theme) { themeDragView_->setFromTheme(theme); }

    const ui::ViewPtr& themeDragViewHighlight() const { return themeDragViewHighlight_; }
    const std::shared_ptr<KPXColorThemeView>& themeDragView() const { return themeDragView_; }
    const std::shared_ptr<ui::ImageView>& deleteBadgeView() const { return deleteBadgeView_; }

    void dragManagerEnter(KPXDragManager& manager) override;
    void dragManagerExit(KPXDragManager& manager) override;

private:
    void build();

    ui::ViewPtr themeDragViewHighlight_;
    std::shared_ptr<KPXColorThemeView> themeDragView_;
    std::shared_ptr<ui::ImageView> deleteBadgeView_;
};
