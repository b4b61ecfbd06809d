#pragma once
// The colour picker's themes tab: the row of saved themes, the delete target for dragged themes and the
// button that starts capturing a theme from the drawing.

#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view_coordinator.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_delete_view.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_grid_view.h"
#include "framework/Classes/uikit/kpx_button.h"

class KPXThemePickerTabView : public ui::View {
public:
    static constexpr const char* kCaptureButtonImagePrefix = "kpx_btn_capture";

    static std::shared_ptr<KPXThemePickerTabView> createInstanceWithFrame(const cg::Rect& frame);
    explicit KPXThemePickerTabView(const cg::Rect& frame) : ui::View(frame) {}

    // Passed on to the delete target, then to the row.
    void setColorPickerViewCoordinator(std::weak_ptr<KPXColorPickerViewCoordinator> coordinator);
    std::shared_ptr<KPXColorPickerViewCoordinator> colorPickerViewCoordinator() const { return coordinator_.lock(); }
    void reloadGridData();
    void themeButtonAction();

    const std::shared_ptr<KPXThemePickerGridView>& themePickerGridView() const { return themePickerGridView_; }
    const std::shared_ptr<KPXButton>& themeExtractionButton() const { return themeExtractionButton_; }
    const ui::ViewPtr& verticalLineView() const { return verticalLineView_; }
    const std::shared_ptr<KPXThemePickerDeleteView>& themePickerDeleteView() const { return themePickerDeleteView_; }

private:
    void build();
    void createThemeExtractionButton(bool pad);

    std::shared_ptr<KPXThemePickerGridView> themePickerGridView_;
    std::shared_ptr<KPXButton> themeExtractionButton_;
    ui::ViewPtr verticalLineView_;
    std::shared_ptr<KPXThemePickerDeleteView> themePickerDeleteView_;
    std::weak_ptr<KPXColorPickerViewCoordinator> coordinator_;
};
