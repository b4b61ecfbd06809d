/*
 * Accepts theme tiles dragged onto it and has the coordinator delete the matching saved theme.
 * Entering and leaving switch the highlighted image and notify the drag manager; a drop checks the
 * tile's remembered index and colours against the coordinator's current list before it deletes and
 * has the owning tab reload. The tab and the coordinator are held weakly, so either may be gone by
 * the time of a drop.
 */
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_delete_view.h"

#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tab_view.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tile_view.h"
#include "platform/uikit/image.h"

bool KPXThemesHaveSameColors(const std::vector<KPXColorValuePtr>& a, const std::vector<KPXColorValuePtr>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A null entry matches only another null, and the check keeps the calls below from
        // dereferencing one.
        if (!a[i] || !b[i]) {
            if (a[i] != b[i]) return false;
            continue;
        }
        if (a[i]->colorSpace() != b[i]->colorSpace()) return false;
        // Components are compared exactly, without tolerance, and nothing past index 2 is looked
        // at.
        for (int c = 0; c < 3; ++c) {
            if (a[i]->component(c) != b[i]->component(c)) return false;
        }
    }
    return true;
}

std::shared_ptr<KPXThemePickerDeleteView> KPXThemePickerDeleteView::createInstanceWithFrameOwningView(
    const cg::Rect& frame, std::weak_ptr<KPXThemePickerTabView> owningView) {
    auto view = std::make_shared<KPXThemePickerDeleteView>(frame);
    view->build();
    view->owningView_ = std::move(owningView);
    return view;
}

void KPXThemePickerDeleteView::build() {
    deleteThemeView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kNormalImageName));
    addSubview(deleteThemeView_);
    deleteThemeHighlightedView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed(kHighlightedImageName));
    // It is added after the normal image and so lies over it; showing or hiding this one view is
    // enough to change the look.
    deleteThemeHighlightedView_->setHidden(true);
    addSubview(deleteThemeHighlightedView_);
}

void KPXThemePickerDeleteView::dragManagerEnterSrcViewDataDataTypeAtLocation(KPXDragManager& manager,
                                                                            const ui::ViewPtr& src,
                                                                            const ns::Variant&, const std::string&,
                                                                            cg::Point) {
    // The class of the source view decides here, not the type string. Exit applies the same test,
    // so the two notifications stay paired for a tile.
    if (!std::dynamic_pointer_cast<KPXThemePickerTileView>(src)) return;
    deleteThemeHighlightedView_->setHidden(false);
    manager.dragEnteredDroppableLocation();
}

void KPXThemePickerDeleteView::dragManagerExitSrcViewDataDataTypeAtLocation(KPXDragManager& manager,
                                                                           const ui::ViewPtr& src,
                                                                           const ns::Variant&, const std::string&,
                                                                           cg::Point) {
    if (!std::dynamic_pointer_cast<KPXThemePickerTileView>(src)) return;
    deleteThemeHighlightedView_->setHidden(true);
    manager.dragExitedDroppableLocation();
}

void KPXThemePickerDeleteView::dragManagerAcceptDropDataDataTypeAtLocation(KPXDragManager&, const ui::ViewPtr& src,
                                                                          const ns::Variant&, const std::string&,
                                                                          cg::Point) {
    auto tile = std::dynamic_pointer_cast<KPXThemePickerTileView>(src);
    if (!tile) return;
    // Switched off before the checks below, so the highlight also goes away when the deletion is
    // refused.
    deleteThemeHighlightedView_->setHidden(true);
    auto coordinator = colorPickerViewCoordinator();
    if (!coordinator) return;
    const int index = tile->draggedIndex();
    // The range is checked before the theme is fetched. If the list shrank from 4 to 3 during the
    // drag, index 3 stops here.
    if (index < 0 || index >= coordinator->numberOfThemesInColorPicker()) return;
    if (!KPXThemesHaveSameColors(coordinator->getThemeAtIndex(index), tile->draggedTheme())) return;
    coordinator->deleteThemeAtIndex(index);
    // The reload follows the deletion so that the grid reads the shortened list. Without an owner
    // the theme is still deleted.
    if (auto owner = owningView()) owner->reloadGridData();
}
