/*
 * Builds three tab buttons and three overlapping tab views, then shows one view at a time
 * according to currentTab_. A tapped button sends its selector to an action, which ends in
 * selectTab; that brings the slider tabs up to the coordinator's colour before the visible one
 * changes. The coordinator is held weakly, so colour calls do nothing once it is gone. The factory
 * runs build before returning, and the other methods rely on the views it makes.
 */
#include "framework/Classes/uikit/colorPicker/kpx_tabbed_color_picker_view.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_view_constants.h"

namespace {

struct TabbedLayout {
    double tabHeight;
    cg::Rect rgb, hsb, themes;
    bool boldTitle;
    float titleSize;
    ui::EdgeInsets titleInsets;
};

// The three buttons fill one row under the tabs, so each x is the sum of the widths before it: on
// the pad 122 + 121 = 243 and 243 + 122 = 365, on the phone 57 + 56 = 113 and 113 + 57 = 170.
// Their y equals tabHeight, so change both together.
TabbedLayout tabbedLayout(bool pad) {
    if (pad) return {316, {0, 316, 122, 60}, {122, 316, 121, 60}, {243, 316, 122, 60}, true, 13, {20, 0, 0, 0}};
    return {309, {0, 309, 57, 45}, {57, 309, 56, 45}, {113, 309, 57, 45}, false, 12, {0, 0, 0, 0}};
}

}  // namespace

std::shared_ptr<KPXTabbedColorPickerView> KPXTabbedColorPickerView::createTabbedViewWithFrame(
    const cg::Rect& frame, const KPXColorValuePtr& color) {
    auto view = std::make_shared<KPXTabbedColorPickerView>(frame);
    // The buttons take weakSelf() as their target, so building waits until a shared pointer owns
    // the view.
    view->build(color);
    return view;
}

std::shared_ptr<KPXButton> KPXTabbedColorPickerView::makeTabButton(const cg::Rect& frame, const char* prefix,
                                                                   const std::string& title, const char* action) {
    auto button = std::make_shared<KPXButton>(frame);
    button->setBackgroundImagePrefix(prefix);
    button->setAdjustsImageWhenHighlighted(false);
    button->setShowsTouchWhenHighlighted(false);
    button->setTitle(title, ui::ControlStateNormal);
    positionTitleLabelForButton(*button);
    button->addTarget(weakSelf(), action, ui::ControlEventTouchUpInside);
    return button;
}

void KPXTabbedColorPickerView::build(const KPXColorValuePtr& initialColor) {
    const bool pad = KPXViewConstants::layoutType() == 1;
    const TabbedLayout layout = tabbedLayout(pad);
    // The names must match the action strings passed to makeTabButton below, or a tap finds no
    // handler.
    registerSelector("rgbAction:", [this] { rgbAction(); });
    registerSelector("hsbAction:", [this] { hsbAction(); });
    registerSelector("tintraAction:", [this] { tintraAction(); });
    auto strings = kpx::HostStrings();
    rgbButton_ = makeTabButton(layout.rgb, "kpx_btn_rgb", strings ? strings->tabbedColorPickerViewRGBLabel() : "",
                               "rgbAction:");
    rgbButton_->setSelected(false);
    addSubview(rgbButton_);
    hsbButton_ = makeTabButton(layout.hsb, "kpx_btn_hsb", strings ? strings->tabbedColorPickerViewHSBLabel() : "",
                               "hsbAction:");
    hsbButton_->setSelected(true);
    addSubview(hsbButton_);
    tintraButton_ = makeTabButton(layout.themes, "kpx_btn_themes",
                                  strings ? strings->tabbedColorPickerViewThemesLabel() : "", "tintraAction:");
    addSubview(tintraButton_);

    // The three tabs share this frame and overlap, so the hidden flags decide which one is seen.
    const cg::Rect tabFrame{0, 0, frame().size.width, layout.tabHeight};
    rgbTabView_ = KPXRGBColorPickerTabView::createInstanceWithFrameInitialColor(tabFrame, initialColor);
    rgbTabView_->setHidden(true);
    addSubview(rgbTabView_);
    hsbTabView_ = KPXHSBColorPickerTabView::createInstanceWithFrameInitialColor(tabFrame, initialColor);
    addSubview(hsbTabView_);
    themePickerTabView_ = KPXThemePickerTabView::createInstanceWithFrame(tabFrame);
    themePickerTabView_->setHidden(true);
    addSubview(themePickerTabView_);
    // Must agree with the hidden flags and selected button set above, as selectTab returns early
    // when asked for this tab.
    currentTab_ = kHSBTab;
}

void KPXTabbedColorPickerView::positionTitleLabelForButton(KPXButton& button) const {
    const TabbedLayout layout = tabbedLayout(KPXViewConstants::layoutType() == 1);
    button.setTitleColor(kpx::UIColorWithHex(0x454545, 1), ui::ControlStateNormal);
    button.setTitleColor(kpx::UIColorWithHex(0x262626, 1), ui::ControlStateHighlighted);
    button.setTitleColor(kpx::UIColorWithHex(0x454545, 0.5f), ui::ControlStateDisabled);
    button.setFont(layout.boldTitle ? KPXViewConstants::uiBoldFontWithSize(layout.titleSize)
                                    : KPXViewConstants::uiNormalFontWithSize(layout.titleSize));
    button.setTitleEdgeInsets(layout.titleInsets);
}

void KPXTabbedColorPickerView::setColorPickerViewCoordinator(std::weak_ptr<KPXColorPickerViewCoordinator> coordinator) {
    coordinator_ = coordinator;
    hsbTabView_->setColorPickerViewCoordinator(coordinator);
    rgbTabView_->setColorPickerViewCoordinator(coordinator);
    themePickerTabView_->setColorPickerViewCoordinator(coordinator);
}

void KPXTabbedColorPickerView::setSelectedColor() {
    auto coordinator = colorPickerViewCoordinator();
    if (!coordinator) return;
    // While the themes tab is shown neither branch runs, and a hidden slider tab keeps its old
    // colour until selectTab.
    if (currentTab_ == kHSBTab) hsbTabView_->setSelectedColor(coordinator->color());
    else if (currentTab_ == kRGBTab) rgbTabView_->setSelectedColor(coordinator->color());
}

void KPXTabbedColorPickerView::selectTab(int tab) {
    if (tab == currentTab_) return;
    rgbButton_->setSelected(tab == kRGBTab);
    hsbButton_->setSelected(tab == kHSBTab);
    tintraButton_->setSelected(tab == kThemesTab);
    // Both slider tabs catch up first: the hidden one was not kept current while another was shown.
    if (auto coordinator = colorPickerViewCoordinator()) {
        const KPXColorValuePtr color = coordinator->color();
        hsbTabView_->setSelectedColor(color);
        rgbTabView_->setSelectedColor(color);
    }
    // tab must be 0, 1 or 2: any other number makes all three conditions true and leaves no tab
    // visible.
    rgbTabView_->setHidden(tab != kRGBTab);
    hsbTabView_->setHidden(tab != kHSBTab);
    themePickerTabView_->setHidden(tab != kThemesTab);
    currentTab_ = tab;
}

void KPXTabbedColorPickerView::selectColor(const KPXColorValuePtr& color) {
    // The tabs are not touched here; with no coordinator the choice is dropped.
    if (auto coordinator = colorPickerViewCoordinator()) coordinator->selectColor(color);
}
