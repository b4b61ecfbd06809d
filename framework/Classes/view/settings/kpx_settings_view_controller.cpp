/*
 * Builds the common frame of a settings page from three stacked bands, 40 + 368 + 72 = 480 high,
 * and handles rotation and closing. loadView() makes the bands, keeps the controls that subclasses
 * and callers reach through getters, and installs the finished root last. The resizing masks give
 * extra height to the middle band while the two bars keep theirs. A rotation is handed to
 * updateUiPositions() as portrait or not, and a tap on Close ends in closeViewAction(), which pops
 * the navigation stack.
 */
#include "framework/Classes/view/settings/kpx_settings_view_controller.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/image.h"

namespace {

// Each control state has its own file, named by suffix: the prefix "kpx_btn_medium" gives
// "kpx_btn_medium_normal.png" for the normal state.
void setButtonImages(ui::Button& button, const std::string& prefix) {
    button.setBackgroundImage(ui::Image::imageNamed(prefix + "_normal.png"), ui::ControlStateNormal);
    button.setBackgroundImage(ui::Image::imageNamed(prefix + "_highlighted.png"), ui::ControlStateHighlighted);
    button.setBackgroundImage(ui::Image::imageNamed(prefix + "_selected.png"), ui::ControlStateSelected);
    button.setBackgroundImage(ui::Image::imageNamed(prefix + "_disabled.png"), ui::ControlStateDisabled);
}

}  // namespace

void KPXSettingsViewController::loadView() {
    // Set before anything else is built, so subclasses can read it once this method returns. A
    // colour set before loading is overwritten here.
    backgroundColor_ = kpx::UIColorWithHex(0x262626, 1);
    auto root = ui::View::make({0, 0, 320, 480});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(backgroundColor_);

    auto titleBar = ui::View::make({0, 0, 320, 40});
    titleBar->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    titleBar->setBackgroundColor(cg::Color::gray(0));
    titleLabel_ = std::make_shared<ui::Label>(cg::Rect{20, 10, 200, 20});
    titleLabel_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    // The virtual title is read once, here; a title that changes later has to be put into the
    // label by hand.
    titleLabel_->setText(viewTitle().value_or(""));
    titleLabel_->setFont(KPXViewConstants::uiBoldFontWithSize(15));
    titleLabel_->setTextColor(cg::Color::gray(1));
    titleLabel_->setBackgroundColor(cg::Color::gray(0));
    titleBar->addSubview(titleLabel_);

    scrollingContentView_ = std::make_shared<ui::ScrollView>(cg::Rect{0, 40, 320, 368});
    scrollingContentView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    scrollingContentView_->setShowsVerticalScrollIndicator(true);
    scrollingContentView_->setScrollEnabled(true);
    scrollingContentView_->setBounces(true);
    scrollingContentView_->setClipsToBounds(true);

    auto bottomBar = ui::View::make({0, 408, 320, 72});
    // The flexible top margin pins the bar to the bottom edge: in a root 600 high it starts at
    // 528.
    bottomBar->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    bottomBar->setBackgroundColor(cg::Color::gray(1));
    const unsigned sideMargins = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin;
    closeButton_ = std::make_shared<ui::Button>(cg::Rect{90, 16, 141, 40});
    closeButton_->setAutoresizingMask(sideMargins);
    setButtonImages(*closeButton_, "kpx_btn_medium");
    // The page keeps the button and the button keeps its action, so a strong pointer in the action
    // would stop the page from ever being freed.
    std::weak_ptr<ui::ViewController> weak = self();
    closeButton_->addAction(
        [weak](ui::Control&) {
            if (auto me = std::dynamic_pointer_cast<KPXSettingsViewController>(weak.lock())) me->closeViewAction();
        },
        ui::ControlEventTouchUpInside);
    bottomBar->addSubview(closeButton_);
    // The caption is a separate label laid exactly over the button. It is added after the button
    // so that it shows on top, and it takes no touches, so taps reach the button.
    closeLabel_ = std::make_shared<ui::Label>(cg::Rect{90, 16, 141, 40});
    closeLabel_->setAutoresizingMask(sideMargins);
    closeLabel_->setFont(KPXViewConstants::uiBoldFontWithSize(13));
    closeLabel_->setTextColor(cg::Color::gray(1));
    closeLabel_->setBackgroundColor(std::nullopt);
    closeLabel_->setTextAlignment(cg::TextAlignment::Center);
    closeLabel_->setUserInteractionEnabled(false);
    if (auto strings = kpx::HostStrings()) closeLabel_->setText(strings->settingsViewCloseButton());
    bottomBar->addSubview(closeLabel_);

    root->addSubview(titleBar);
    root->addSubview(scrollingContentView_);
    root->addSubview(bottomBar);
    setView(root);
}

bool KPXSettingsViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    if (std::dynamic_pointer_cast<KPXAutorotateNavigationController>(navigationController()))
        return o == ui::InterfaceOrientation::Portrait;
    return true;
}

void KPXSettingsViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
    const auto o = static_cast<ui::InterfaceOrientation>(orientation);
    // Whatever is not landscape counts as portrait here.
    updateUiPositions(!ui::isLandscape(o));
}

void KPXSettingsViewController::closeViewAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
