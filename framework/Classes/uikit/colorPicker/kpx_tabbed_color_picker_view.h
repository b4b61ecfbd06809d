#pragma once
// The expanded part of the colour picker: the HSB, RGB and themes tabs stacked on each other and a row of
// three tab buttons beneath them. It only switches tabs and hands its coordinator on; the tabs do the work.
// The selected tab starts at HSB on every construction and is kept nowhere else. Main thread only.

#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view_coordinator.h"
#include "framework/Classes/uikit/colorPicker/kpx_hsb_color_picker_tab_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_rgb_color_picker_tab_view.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tab_view.h"
#include "framework/Classes/uikit/kpx_button.h"

class KPXTabbedColorPickerView : public ui::View {
public:
    static constexpr int kHSBTab = 0;
    static constexpr int kRGBTab = 1;
    static constexpr int kThemesTab = 2;

    static std::shared_ptr<KPXTabbedColorPickerView> createTabbedViewWithFrame(const cg::Rect& frame,
                                                                               const KPXColorValuePtr& color);
    explicit KPXTabbedColorPickerView(const cg::Rect& frame) : ui::View(frame) {}

    // Kept weakly and handed to the HSB, RGB and themes tabs, in that order.
    void setColorPickerViewCoordinator(std::weak_ptr<KPXColorPickerViewCoordinator> coordinator);
    std::shared_ptr<KPXColorPickerViewCoordinator> colorPickerViewCoordinator() const { return coordinator_.lock(); }

    // The visible slider tab shows the coordinator's colour; the themes tab shows none.
    void setSelectedColor();
    // 0 HSB, 1 RGB, 2 themes; the tab already shown changes nothing.
    void selectTab(int tab);
    int currentTabSelection() const { return currentTab_; }
    void selectColor(const KPXColorValuePtr& color);
    void positionTitleLabelForButton(KPXButton& button) const;

    void hsbAction() { selectTab(kHSBTab); }
    void rgbAction() { selectTab(kRGBTab); }
    void tintraAction() { selectTab(kThemesTab); }

    const std::shared_ptr<KPXButton>& rgbButton() const { return rgbButton_; }
    const std::shared_ptr<KPXButton>& hsbButton() const { return hsbButton_; }
    const std::shared_ptr<KPXButton>& tintraButton() const { return tintraButton_; }
    const std::shared_ptr<KPXRGBColorPickerTabView>& rgbTabView() const { return rgbTabView_; }
    const std::shared_ptr<KPXHSBColorPickerTabView>& hsbTabView() const { return hsbTabView_; }
    const std::shared_ptr<KPXThemePickerTabView>& themePickerTabView() const { return themePickerTabView_; }

private:
    void build(const KPXColorValuePtr& initialColor);
    std::shared_ptr<KPXButton> makeTabButton(const cg::Rect& frame, const char* prefix, const std::string& title,
                                             const char* action);

    std::shared_ptr<KPXButton> rgbButton_;
    std::shared_ptr<KPXButton> hsbButton_;
    std::shared_ptr<KPXButton> tintraButton_;
    std::shared_ptr<KPXRGBColorPickerTabView> rgbTabView_;
    std::shared_ptr<KPXHSBColorPickerTabView> hsbTabView_;
    std::shared_ptr<KPXThemePickerTabView> themePickerTabView_;
    int currentTab_ = kHSBTab;
    std::weak_ptr<KPXColorPickerViewCoordinator> coordinator_;
};
