/*
 * Lays out the themes tab and passes calls between its parts. Building creates the delete target,
 * the row of themes, a thin vertical line and the capture button. The coordinator arrives later
 * and is handed down to the delete target and the row, while a tap on the capture button goes the
 * other way, from the tab to the coordinator.
 */
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tab_view.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"

std::shared_ptr<KPXThemePickerTabView> KPXThemePickerTabView::createInstanceWithFrame(const cg::Rect& frame) {
    // Built in two steps because build() calls shared_from_this(), which works only once a
    // shared_ptr owns the tab, so not in the constructor.
    auto tab = std::make_shared<KPXThemePickerTabView>(frame);
    tab->build();
    return tab;
}

void KPXThemePickerTabView::build() {
    const bool pad = KPXViewConstants::layoutType() == 1;
    const double w = frame().size.width;
    // Both layouts leave 12 points on the right: for a 320-point tab, 233 + 75 and 257 + 51 both
    // end at 308.
    themePickerDeleteView_ = KPXThemePickerDeleteView::createInstanceWithFrameOwningView(
        pad ? cg::Rect{w - 87, 270, 75, 40} : cg::Rect{w - 63, 270, 51, 34},
        std::static_pointer_cast<KPXThemePickerTabView>(shared_from_this()));
    addSubview(themePickerDeleteView_);
    // The row reaches 5 points past the tab's right edge.
    themePickerGridView_ = KPXThemePickerGridView::createInstanceWithFrame({5, 55, w, 220});
    addSubview(themePickerGridView_);
    verticalLineView_ = ui::View::make({0, 0, 5, pad ? 316.0 : 309.0});
    verticalLineView_->setBackgroundColor(kpx::UIColorWithHex(0x000000, 0.05f));
    addSubview(verticalLineView_);
    createThemeExtractionButton(pad);
}

void KPXThemePickerTabView::createThemeExtractionButton(bool pad) {
    themeExtractionButton_ = std::make_shared<KPXButton>(pad ? cg::Rect{17, 270, 75, 40} : cg::Rect{15, 270, 51, 34});
    themeExtractionButton_->setImagePrefix(kCaptureButtonImagePrefix);
    registerSelector("themeButtonAction:", [this] { themeButtonAction(); });
    themeExtractionButton_->addTarget(weakSelf(), "themeButtonAction:", ui::ControlEventTouchUpInside);
    addSubview(themeExtractionButton_);
}

void KPXThemePickerTabView::setColorPickerViewCoordinator(std::weak_ptr<KPXColorPickerViewCoordinator> coordinator) {
    coordinator_ = coordinator;
    themePickerDeleteView_->setColorPickerViewCoordinator(coordinator);
    themePickerGridView_->setColorPickerViewCoordinator(coordinator);
}

void KPXThemePickerTabView::reloadGridData() { themePickerGridView_->reloadGridData(); }

void KPXThemePickerTabView::themeButtonAction() {
    // The coordinator is held weakly, so once it is gone the tap does nothing.
    if (auto coordinator = colorPickerViewCoordinator()) coordinator->didTapColorCaptureButton();
}
