/*
 * Builds the upper part of the account page and starts its first refresh. The blocks are stacked
 * with offsetY_ as a running cursor, so their order matters: the account block places the button,
 * and the storage block then starts from that button's frame. Texts for different account states
 * share the same area, and layoutContent later decides which of them show and where the button
 * sits.
 */
#include "framework/Classes/view/settings/kpx_my_account_settings_view_controller.h"

#include <algorithm>

#include "framework/Classes/control/kpx_account_command.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_button.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/image.h"

namespace {

// The welcome text never grows past this height, nor past 3 lines on the pad and 4 on the phone.
constexpr float kWelcomeMaximumHeight = 200;

}  // namespace

std::shared_ptr<KPXMyAccountSettingsViewController> KPXMyAccountSettingsViewController::createController() {
    return std::make_shared<KPXMyAccountSettingsViewController>();
}

// A virtual call made from a destructor runs this class's version, not an override in a subclass.
KPXMyAccountSettingsViewController::~KPXMyAccountSettingsViewController() {
    // No observation of the model outlives the page.
    detachModelObservers();
}

std::optional<std::string> KPXMyAccountSettingsViewController::viewTitle() const {
    const auto strings = kpx::HostStrings();
    return strings ? std::optional<std::string>(strings->myAccountSettingsViewTitle()) : std::nullopt;
}

// The base class goes first because the blocks are added to its scrolling content view. The layout
// flag and offsets must be set before the blocks read them, and the status update needs the button
// and the storage view to exist. The data request comes last, when there are views to show its
// results.
void KPXMyAccountSettingsViewController::loadView() {
    KPXSettingsViewController::loadView();
    isIpad_ = KPXViewConstants::layoutType() == 1;
    offsetX_ = isIpad_ ? 50 : 25;
    offsetY_ = isIpad_ ? 40 : 20;
    addMyAccountCloudUI();
    addAccountStorageUI();
    scrollingContentView()->setContentSize({320, isIpad_ ? 912.0f : 700.0f});
    updateMyAccountStatus();
    KPXAccountCommand::updateAllAccountData();
}

void KPXMyAccountSettingsViewController::viewDidLoad() {
    KPXSettingsViewController::viewDidLoad();
    // Attached after loadView, so that the reactions find the views they update.
    attachModelObservers();
}

std::shared_ptr<ui::Label> KPXMyAccountSettingsViewController::makeLabel(const cg::Rect& frame,
                                                                         const cg::Font& font) const {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(cg::Color::gray(1));
    label->setBackgroundColor(std::nullopt);
    return label;
}

// Advances offsetY_ from the section title down to the button. On the phone the title is at 20,
// the cursor moves to 34 and then 44 for the identity line, and the button lands at 66; on the pad
// the same steps give 40, 54, 74 and 96.
void KPXMyAccountSettingsViewController::addMyAccountCloudUI() {
    const auto& content = scrollingContentView();
    const auto strings = kpx::HostStrings();
    if (isIpad_) {
        banner_ = std::make_shared<ui::ImageView>(cg::Rect{250, 0, 50, 80});
        banner_->setImage(ui::Image::imageNamed("kpx_icon_tavex_banner.png"));
        banner_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleBottomMargin);
        content->addSubview(banner_);
    }

    accountLabel_ = makeLabel({offsetX_, offsetY_, 300, 14}, KPXViewConstants::uiBoldFontWithSize(14));
    if (strings) accountLabel_->setText(strings->myAccountSettingsViewSkyvaultString());
    content->addSubview(accountLabel_);
    offsetY_ += 14;

    // Reads offsetY_ but does not advance it, so the identity line below shares the space of the
    // welcome text; layoutContent never shows both.
    addSkyvaultUI();
    offsetY_ += isIpad_ ? 20 : 10;

    const float lineWidth = isIpad_ ? 565 : 300;
    tavexIDLabel_ = makeLabel({offsetX_, offsetY_, lineWidth, 12}, KPXViewConstants::uiNormalFontWithSize(13));
    tavexIDLabel_->setHidden(true);
    content->addSubview(tavexIDLabel_);
    offsetY_ += 22;
    updateUserID();

    // Placed from the title rather than the cursor: on the phone 34 + 20 = 54, over the welcome
    // text's area, which is why it starts hidden.
    contactingServerLabel_ = makeLabel({offsetX_, accountLabel_->frame().maxY() + 20, lineWidth, 12},
                                       KPXViewConstants::uiNormalFontWithSize(13));
    contactingServerLabel_->setAlpha(0.8f);
    contactingServerLabel_->setHidden(true);
    if (strings) contactingServerLabel_->setText(strings->myAccountSettingsViewContactingServerString());
    content->addSubview(contactingServerLabel_);

    auto button = std::make_shared<KPXButton>(cg::Rect{offsetX_, offsetY_, 270, 40});
    button->setBackgroundImagePrefix("kpx_btn_long");
    myAccountButton_ = button;
    // A weak reference, since the button belongs to the page and a strong one in its action would
    // keep the page alive.
    std::weak_ptr<ui::ViewController> weak = self();
    myAccountButton_->addAction(
        [weak](ui::Control&) {
            if (auto page = std::dynamic_pointer_cast<KPXMyAccountSettingsViewController>(weak.lock())) {
                page->myAccountButtonAction();
            }
        },
        ui::ControlEventTouchUpInside);
    content->addSubview(myAccountButton_);
    accountButtonLabel_ = makeLabel({offsetX_, offsetY_, 270, 40}, KPXViewConstants::uiBoldFontWithSize(13));
    accountButtonLabel_->setTextAlignment(cg::TextAlignment::Center);
    // The caption lies on top of the button, so it must let touches through to it.
    accountButtonLabel_->setUserInteractionEnabled(false);
    content->addSubview(accountButtonLabel_);
}

void KPXMyAccountSettingsViewController::addSkyvaultUI() {
    const auto& content = scrollingContentView();
    skyvaultIcon_ = std::make_shared<ui::ImageView>(cg::Rect{offsetX_, offsetY_ + (isIpad_ ? 30.0f : 20.0f), 30, 30});
    skyvaultIcon_->setImage(ui::Image::imageNamed("kpx_icon_skyvault.png"));
    content->addSubview(skyvaultIcon_);

    const auto font = KPXViewConstants::uiBoldFontWithSize(14);
    welcomeText_ = makeLabel({}, font);
    if (const auto strings = kpx::HostStrings()) welcomeText_->setText(strings->myAccountSettingsViewWelcomeString());
    welcomeText_->setNumberOfLines(isIpad_ ? 3 : 4);
    welcomeText_->setLineBreakMode(cg::LineBreakMode::WordWrap);
    const float width = isIpad_ ? 565 : 250;
    // The text is measured with the same font, width and wrapping as the label uses, so that the
    // frame fits the wrapped lines.
    const cg::Size measured =
        cg::measureText(welcomeText_->text(), font, {width, kWelcomeMaximumHeight}, cg::LineBreakMode::WordWrap);
    const float height = std::min<float>(measured.height, kWelcomeMaximumHeight);
    // Entered with offsetY_ at 34 on the phone, the text starts at 59 and the icon at 54; on the
    // pad 54 gives 89 and 84.
    welcomeText_->setFrame(isIpad_ ? cg::Rect{90, offsetY_ + 35, width, height} : cg::Rect{60, offsetY_ + 25, width, height});
    content->addSubview(welcomeText_);
}
