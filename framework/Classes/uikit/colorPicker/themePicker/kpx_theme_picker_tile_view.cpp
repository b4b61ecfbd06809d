/*
 * Shows one theme in a grid tile and starts its drag. setTheme keeps the colours, the object that
 * identifies them and the band view in step, and starting a drag copies the index and colours so
 * that they outlast a later setTheme or setIndex.
 */
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tile_view.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_drag_view.h"

std::shared_ptr<KPXThemePickerTileView> KPXThemePickerTileView::make() {
    auto tile = std::make_shared<KPXThemePickerTileView>();
    tile->build();
    return tile;
}

void KPXThemePickerTileView::build() {
    setAutoresizesSubviews(true);
    themeView_ = std::make_shared<KPXColorThemeView>();
    themeView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    themeView_->setBackgroundColor(kpx::UIColorWithHex(0xE5E5E5, 1));
    addSubview(themeView_);
}

void KPXThemePickerTileView::setTheme(const std::vector<KPXColorValuePtr>& theme) {
    // Before build() there is no band view, and the call is dropped whole so that the stored
    // colours never get ahead of what is drawn.
    if (theme == theme_ || !themeView_) return;
    theme_ = theme;
    themeObject_ = theme.empty() ? nullptr : std::make_shared<KPXColorThemeArray>(theme);
    themeView_->setFromTheme(theme);
}

ns::Variant KPXThemePickerTileView::identifier() const { return ns::Variant(themeObject_); }

int KPXThemePickerTileView::indexOfColorAtPoint(cg::Point p) const { return themeView_->indexOfColorAtPoint(p); }

void KPXThemePickerTileView::dragManagerStartDraggingInViewAtLocation(KPXDragManager& manager, const ui::ViewPtr&,
                                                                      cg::Point) {
    // An empty tile starts no drag, and the values of the previous drag stay as they were.
    if (theme_.empty()) return;
    const cg::Size size = frame().size;
    // The drag image is 10 points wider and taller than the tile.
    auto image = KPXThemeDragView::createInstanceWithFrame({0, 0, size.width + 10, size.height + 10});
    image->setTheme(theme_);
    draggedIndex_ = index_;
    draggedTheme_ = theme_;
    manager.beginDragDragImageDataDataType(std::static_pointer_cast<ui::View>(shared_from_this()), image, nullptr, "");
}
