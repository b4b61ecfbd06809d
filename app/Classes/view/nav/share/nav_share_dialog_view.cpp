/*
 * Builds the share dialog's panel: a message on top and three equal rows, each a button with a
 * separate label laid over it. make runs the steps in a fixed order, since setTexts writes to
 * labels that buildParts creates. The view only lays itself out and picks its wording; taps,
 * position and visibility are left to its owner through the accessors.
 */
#include "app/Classes/view/nav/share/nav_share_dialog_view.h"

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/image.h"

namespace {

constexpr cg::Float kDialogMargin = 15;
constexpr cg::Float kMessageHeight = 50;
constexpr cg::Float kRowHeight = 40;
constexpr cg::Float kRowGap = 10;

std::shared_ptr<ui::Label> makeButtonLabel(const cg::Rect& bounds) {
    auto label = std::make_shared<ui::Label>(bounds);
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setTextColor(cg::Color::gray(1));
    label->setFont(KPXViewConstants::uiBoldFontWithSize(14));
    label->setUserInteractionEnabled(false);
    return label;
}

}  // namespace

std::shared_ptr<NavShareDialogView> NavShareDialogView::make() {
    // Starts at y = -225, its bottom edge on the parent's top edge, and hidden, so the first show
    // can slide it down.
    auto dialog = std::make_shared<NavShareDialogView>(cg::Rect{0, -kHeight, kWidth, kHeight});
    dialog->buildParts();
    dialog->setTexts();
    dialog->setHidden(true);
    return dialog;
}

NavShareDialogView::NavShareDialogView(const cg::Rect& frame) : ui::View(frame) {}

void NavShareDialogView::buildParts() {
    setBackgroundColor(cg::Color::gray(0.15, 0.95));
    layer()->setCornerRadius(6);
    layer()->setBorderWidth(1);
    layer()->setBorderColor(KPXViewConstants::panelBorderColor());

    messageLabel_ = std::make_shared<ui::Label>(cg::Rect{kDialogMargin, 10, kWidth - 2 * kDialogMargin, kMessageHeight});
    // Zero lifts the line limit, so a longer translation can wrap within the 50-point height.
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setTextColor(cg::Color::gray(0.85));
    messageLabel_->setFont(KPXViewConstants::uiNormalFontWithSize(13));
    messageLabel_->setTextAlignment(cg::TextAlignment::Center);
    addSubview(messageLabel_);

    // The button and label are reference parameters, so each call fills in the members passed to
    // it.
    auto row = [this](int index, std::shared_ptr<ui::Button>& button, std::shared_ptr<ui::Label>& label) {
        // Rows begin at 70, 120 and 170. The last ends at 210, which leaves the 15-point margin
        // below it in the height of 225.
        const cg::Rect frame{kDialogMargin, 10 + kMessageHeight + 10 + index * (kRowHeight + kRowGap), kWidth - 2 * kDialogMargin,
                             kRowHeight};
        button = std::make_shared<ui::Button>(frame);
        button->setBackgroundImage(ui::Image::imageNamed("kpx_btn_long_normal.png"), ui::ControlStateNormal);
        button->setBackgroundImage(ui::Image::imageNamed("kpx_btn_long_highlighted.png"), ui::ControlStateHighlighted);
        addSubview(button);
        // Over the button, letting its touches through: the button draws its images above its own subviews.
        label = makeButtonLabel(frame);
        addSubview(label);
    };
    row(0, shareOpenInButton_, shareOpenInButtonLabel_);
    row(1, emailButton_, emailButtonLabel_);
    row(2, sendToVNButton_, sendToVNButtonLabel_);
}

void NavShareDialogView::setTexts() {
    // One version test picks both the message and the first button's label, so the two always
    // describe the same action.
    const bool sixOrLater = kpx::CurrentOSVersionIs6_0OrLater();
    messageLabel_->setText(kpx::LocalizeZString(sixOrLater ? kMessage : kOlderSystemMessage));
    shareOpenInButtonLabel_->setText(kpx::LocalizeZString(sixOrLater ? kShareText : kSaveToAlbumText));
    emailButtonLabel_->setText(kpx::LocalizeZString(kEmailText));
    sendToVNButtonLabel_->setText(kpx::LocalizeZString(kSendToVNText));
}
