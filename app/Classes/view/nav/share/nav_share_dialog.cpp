/*
 * Opens and closes the share dialog under the header and starts the work behind its three buttons.
 * Taps and command answers come back by selector name, so install must have registered the names
 * before a control or responder uses them. The dialog and the e-mail settings panel share one
 * highlight on the header's share button, and hideConfirmationPanel clears it together with the
 * panel flag. Callers therefore close first and show afterwards. The header is reached through a
 * weak host that is locked at each use, and without it the header steps are skipped.
 */
#include "app/Classes/view/nav/share/nav_share_dialog.h"

#include <algorithm>
#include <utility>

#include "app/Classes/control/commands/push_to_desktop_command.h"
#include "app/Classes/control/commands/save_image_command.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/components/share_hud.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/social/share_analytics.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/application.h"
#include "platform/uikit/mail_compose_view_controller.h"

namespace {

bool isPhoneLayout() { return KPXViewConstants::layoutType() == 0; }

void showBlockerOverKeyWindow() {
    auto application = ui::Application::sharedApplication();
    KPXActivityBlocker::show(application ? application->keyWindow() : nullptr);
}

}  // namespace

const std::string& NavShareDialog::emailSettingsPanelId() {
    static const std::string id = "EmailSettingsConfirmationPanel";
    return id;
}

std::shared_ptr<NavShareDialog> NavShareDialog::make(std::weak_ptr<NavShareDialogHost> host) {
    // Two steps are needed because install calls shared_from_this, which works only once a shared
    // pointer owns the object, and so not in the constructor.
    auto dialog = std::make_shared<NavShareDialog>(std::move(host));
    dialog->install();
    return dialog;
}

NavShareDialog::NavShareDialog(std::weak_ptr<NavShareDialogHost> host)
    : host_(std::move(host)), view_(NavShareDialogView::make()), sheet_(ShareSheetPresenter::make(host_)) {}

void NavShareDialog::install() {
    // The closures hold a plain pointer and so do not keep the dialog alive. The names must match,
    // colon included, the strings handed to buttons, responders, the run loop and the panel.
    auto* raw = this;
    registerSelector("closeEmailSettingsPanel:", [raw] { raw->closeEmailSettingsPanel(); });
    registerSelector("handleEmailSettingsButtonClick:", [raw] { raw->handleEmailSettingsButtonClick(); });
    registerSelector("saveToAlbumResult:", [raw] { raw->saveToAlbumResult(); });
    registerSelector("saveToAlbumFault:", [raw] { raw->saveToAlbumFault(); });
    registerSelector("pushToDesktopResult:", [raw] { raw->pushToDesktopResult(); });
    registerSelector("pushToDesktopFault:", [raw] { raw->pushToDesktopFault(); });
    registerSelector("didTapDialogShareButton:", [raw] { raw->didTapDialogShareButton(); });
    registerSelector("didTapEmailButton:", [raw] { raw->didTapEmailButton(); });
    registerSelector("didTapSendToVNButton:", [raw] { raw->didTapSendToVNButton(); });
    registerSelector("presentIOSSharePopover", [raw] { raw->sheet_->presentIOSSharePopover(); });

    const std::weak_ptr<ns::Object> weak = self();
    view_->shareOpenInButton()->addTarget(weak, "didTapDialogShareButton:", ui::ControlEventTouchUpInside);
    view_->emailButton()->addTarget(weak, "didTapEmailButton:", ui::ControlEventTouchUpInside);
    view_->sendToVNButton()->addTarget(weak, "didTapSendToVNButton:", ui::ControlEventTouchUpInside);

    // The dialog slides out from behind the bar, so it lies beneath it.
    if (auto host = host_.lock()) {
        auto header = host->shareAnchorView();
        auto bar = host->headerBar();
        // Ordering below the bar works only when the bar is a direct child of the header.
        // Otherwise the view is simply added on top.
        if (header && bar && bar->superview().get() == header.get())
            header->insertSubviewBelowSubview(view_, bar.get());
        else if (header)
            header->addSubview(view_);
    }
    // The observer holds the dialog weakly, so the subscription does not prolong its life and a
    // late notification finds nothing to call.
    broadcast_ = NotificationCenters::viewCenter()->addObserver(
        NavNotification::kName, nullptr, [weak = std::weak_ptr<NavShareDialog>(
                                              std::static_pointer_cast<NavShareDialog>(self()))](const ns::Notification& n) {
            if (auto dialog = weak.lock()) dialog->navNotification(n);
        });
}

void NavShareDialog::setShareButtonSelected(bool selected) {
    auto host = host_.lock();
    if (auto button = host ? host->shareButton() : nullptr) button->setSelected(selected);
}

void NavShareDialog::didTapShareButton() {
    auto host = host_.lock();
    if (!host || host->isFullScreenAnimationInProgress()) return;
    // Committing has a side effect, so it waits until no bar animation is running. A refused name
    // leaves the dialog as it was.
    if (!host->commitOpenTitleEdit()) return;
    if (!host->isNavHeaderVisible()) return;
    toggleShareDialog();
}

void NavShareDialog::toggleShareDialog() {
    // Must come before the show: it deselects the share button, which showShareDialogView selects
    // again when it opens the dialog.
    hideConfirmationPanel(true);
    showShareDialogView(view_->isHidden(), true);
    // The share panel is named as the exception, so navNotification ignores this hide-all and the
    // dialog just opened stays up.
    NavMainView::hideAllPanelsExcept(NavNotification::kSharePanel);
}

void NavShareDialog::showShareDialogView(bool show, bool animated, bool useFadeAnimation) {
    auto host = host_.lock();
    if (!show) hideConfirmationPanel(true);
    auto header = host ? host->shareAnchorView() : nullptr;
    // The horizontal place is worked out on every call, hiding included, so it follows a header
    // whose width has changed.
    if (header) {
        cg::Rect frame = view_->frame();
        const cg::Float headerWidth = header->frame().size.width;
        if (isPhoneLayout()) {
            frame.origin.x = headerWidth / 2 - frame.size.width / 2;
        } else {
            // On the pad it hangs under the share button, inside the header.
            const cg::Float centred = host->shareButtonFrame().midX() - frame.size.width / 2;
            // Keeps the dialog within the header. With a header of 768 and a dialog of 320, a
            // button centred at 700 asks for 540 and gets 448; one centred at 100 asks for -60 and
            // gets 0. A header narrower than the dialog also gives 0.
            frame.origin.x = std::max<cg::Float>(0, std::min(centred, headerWidth - frame.size.width));
        }
        view_->setFrame(frame);
    }
    const auto bar = host ? host->headerBar() : nullptr;
    const cg::Float barHeight = bar ? bar->frame().size.height : 0;
    // The animation blocks capture the view itself rather than this, so it lives until they finish
    // even if the dialog object goes first.
    auto dialog = view_;
    if (show) {
        // Unhidden before the move, so that the slide from the parked place above the header can
        // be seen.
        view_->setHidden(false);
        setShareButtonSelected(true);
        auto place = [dialog, barHeight] {
            cg::Rect frame = dialog->frame();
            frame.origin.y = barHeight;
            dialog->setFrame(frame);
        };
        if (animated)
            ui::View::animateWithDuration(kShowDuration, place);
        else
            place();
        return;
    }
    setShareButtonSelected(false);
    if (!animated) {
        view_->setHidden(true);
        cg::Rect frame = view_->frame();
        // Parks the view fully above the header's top edge, where the next animated show starts
        // from.
        frame.origin.y = -frame.size.height;
        view_->setFrame(frame);
        return;
    }
    ui::View::animateWithDuration(
        kHideDuration,
        [dialog, useFadeAnimation] {
            if (useFadeAnimation) {
                dialog->setAlpha(0);
            } else {
                cg::Rect frame = dialog->frame();
                frame.origin.y = -frame.size.height;
                dialog->setFrame(frame);
            }
        },
        [dialog](bool) {
            // A slide has already ended at a negative y. A fade leaves the view under the bar, so
            // it is parked here, unseen, and its alpha is restored for the next show.
            cg::Rect frame = dialog->frame();
            if (frame.origin.y > 0) {
                frame.origin.y = -frame.size.height;
                dialog->setFrame(frame);
            }
            dialog->setAlpha(1);
            dialog->setHidden(true);
        });
}

void NavShareDialog::didTapDialogShareButton() {
    auto host = host_.lock();
    if (host && !host->isFullScreenAnimationInProgress()) {
        if (kpx::CurrentOSVersionIs6_0OrLater()) {
            showBlockerOverKeyWindow();
            // A zero delay still waits for a later pass of the run loop, which lets the blocker
            // appear before the sheet is presented.
            ns::RunLoop::main().performAfterDelay(self(), "presentIOSSharePopover", 0);
        } else {
            // The responder made here is passed to the command, and the one the command returns
            // replaces it in the field.
            shareDialogResponder_ = KPXCommandResponder::withTarget(self(), "saveToAlbumResult:", "saveToAlbumFault:");
            const cg::Rect bounds = host->shareParentBounds();
            shareDialogResponder_ = SaveImageCommand::performSaveToAlbumWidthHeightScale(
                shareDialogResponder_, static_cast<unsigned>(bounds.size.width),
                static_cast<unsigned>(bounds.size.height), kAlbumImageScale);
        }
    }
    // Runs even when the host is gone or the bar is animating, so a tap closes the dialog in
    // either case. From 7.0 on it fades instead of sliding.
    showShareDialogView(false, true, kpx::CurrentOSVersionIs7_0OrLater());
}

void NavShareDialog::didTapEmailButton() {
    // Closes at once, without animation, and before the set-up panel may be shown: closing later
    // would clear that panel's flag and the button's highlight.
    showShareDialogView(false, false);
    hideConfirmationPanel(true);
    if (ui::MailComposeViewController::canSendMail()) {
        showBlockerOverKeyWindow();
        auto host = host_.lock();
        // Held weakly across the delay, so a delegate that goes away before the block runs is
        // skipped.
        std::weak_ptr<NavBarDelegate> delegate = host ? host->shareNavBarDelegate() : nullptr;
        ns::RunLoop::main().performBlockAfterDelay(self(), "composeEmail", [delegate] {
            if (auto d = delegate.lock()) d->composeEmail();
        }, 0);
    } else {
        showEmailSettingsConfirmationPanel(true);
    }
}

void NavShareDialog::showEmailSettingsConfirmationPanel(bool animated) {
    auto host = host_.lock();
    auto header = host ? host->shareAnchorView() : nullptr;
    if (!header) return;
    auto panel = KPXConfirmationPanel::createConfirmationPanelWithId(emailSettingsPanelId());
    if (!panel) return;
    panel->setAnimatesFromTop(true);
    panel->setActionTargetWhenHidden(self(), "");
    auto bar = host->headerBar();
    if (bar && bar->superview().get() == header.get())
        header->insertSubviewBelowSubview(panel, bar.get());
    else
        header->addSubview(panel);
    panel->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount(kpx::LocalizeZString(kMailErrorCancel), 1,
                                                                          "closeEmailSettingsPanel:", false);
    panel->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount(kpx::LocalizeZString(kMailErrorConfigure), 2,
                                                                          "handleEmailSettingsButtonClick:", false);
    panel->showCloseButtonWithSelector(true, "closeEmailSettingsPanel:");
    panel->setHeader(kpx::LocalizeZString(kMailErrorTitle));
    panel->setInfo(kpx::LocalizeZString(kMailErrorDescription));
    // On the pad, a parent 1024 wide and a panel 300 wide give x = 1024 - 300 + 5 = 729, so the
    // panel's right edge lies 5 points beyond the parent's.
    if (isPhoneLayout())
        panel->setTargetPositionOffset({0, kPanelTop});
    else
        panel->setTargetPositionOffset(
            {host->shareParentBounds().size.width - panel->frame().size.width + kPadPanelRightInset, kPanelTop});
    panel->showPanelWithParentFrameAnimated(true, header->frame(), animated);
    setShareButtonSelected(true);
    emailSettingsPanelIsShowing_ = true;
}

void NavShareDialog::hideConfirmationPanel(bool animated) {
    auto host = host_.lock();
    if (auto header = host ? host->shareAnchorView() : nullptr)
        KPXConfirmationPanel::hidePanelsForViewParentFrameAnimated(*header, header->bounds(), animated);
    // The highlight and the flag are reset even when there is no header, so the state never claims
    // a panel that cannot be on screen.
    setShareButtonSelected(false);
    emailSettingsPanelIsShowing_ = false;
}

void NavShareDialog::closeEmailSettingsPanel() { hideConfirmationPanel(true); }

void NavShareDialog::handleEmailSettingsButtonClick() {
    hideConfirmationPanel(true);
    if (auto application = ui::Application::sharedApplication()) application->openURL(kMailSetUpURL);
}

void NavShareDialog::didTapSendToVNButton() {
    showShareDialogView(false, false);
    hideConfirmationPanel(true);
    // The answer arrives later through the responder; only the success handler shows the display
    // and records the action.
    PushToDesktopCommand::pushToVectraneWithResponder(
        KPXCommandResponder::withTarget(self(), "pushToDesktopResult:", "pushToDesktopFault:"));
}

void NavShareDialog::pushToDesktopResult() {
    ShareHUD::showSendToVectraneHUD();
    AnalyticService::trackActionWithId(kAnalyticTrackPushToVectrane);
}

void NavShareDialog::headerDidLayout() {
    // Without this test every layout of the header would open the panel. The flag is cleared by
    // the hide and set again by the show, so the panel is rebuilt against the new header size,
    // without animation.
    if (!emailSettingsPanelIsShowing_) return;
    hideConfirmationPanel(false);
    showEmailSettingsConfirmationPanel(false);
}

void NavShareDialog::navNotification(const ns::Notification& notification) {
    // Both tests must pass before closing: the notification is a hide-all, and it does not name
    // the share panel as its exception.
    if (!NavNotification::isHideAll(notification)) return;
    if (NavNotification::excludes(notification, NavNotification::kSharePanel)) return;
    showShareDialogView(false, true);
}
