/*
 * Builds the drag image from three subviews, stacked back to front as frame, colour bands and
 * badge, and switches its look when the drag manager reports entering or leaving. The subviews
 * exist only after the factory has run build(), and setTheme and both drag callbacks use them
 * without a check.
 */
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_drag_view.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "platform/uikit/image.h"

std::shared_ptr<KPXThemeDragView> KPXThemeDragView::createInstanceWithFrame(const cg::Rect& frame) {
    auto view = std::make_shared<KPXThemeDragView>(frame);
    view->build();
    return view;
}

void KPXThemeDragView::build() {
    const cg::Rect frame = this->frame();
    const double w = frame.size.width, h = frame.size.height;
    themeDragViewHighlight_ = ui::View::make({0, 0, w, h});
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*themeDragViewHighlight_, 6, kpx::UIColorWithHex(0x000000, 0.1f), 5);
    addSubview(themeDragViewHighlight_);
    // The inset of 5 on each side equals the frame's border width, so the bands start where the
    // border ends.
    themeDragView_ = std::make_shared<KPXColorThemeView>(cg::Rect{5, 5, w - 10, h - 10});
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*themeDragView_, 2, kpx::UIColorWithHex(0xFFFFFF, 1), 2);
    addSubview(themeDragView_);
    deleteBadgeView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kBadgeImageName));
    // On the line between the first and the second band.
    deleteBadgeView_->setCenter({w / 2, (h - 10) / 5 + 5});
    deleteBadgeView_->setHidden(true);
    addSubview(deleteBadgeView_);
}

void KPXThemeDragView::dragManagerEnter(KPXDragManager&) {
    // Radius and width repeat the values from build(), so just the colour changes.
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*themeDragViewHighlight_, 6, kpx::UIColorWithHex(0x0178CF, 1), 5);
    deleteBadgeView_->setHidden(false);
}

void KPXThemeDragView::dragManagerExit(KPXDragManager&) {
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*themeDragViewHighlight_, 6, kpx::UIColorWithHex(0x000000, 0.1f), 5);
    deleteBadgeView_->setHidden(true);
}
