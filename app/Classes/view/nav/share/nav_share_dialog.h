#pragma once
// The share dialog of the drawing screen's header and what its buttons start: the share sheet (or, on
// systems before 6.0, a save to the photo album), e-mail through the drawing screen or the panel that
// offers the mail set-up when no account exists, and the push to Vectrane with its "Sent!" display.
// The dialog takes part in the panel broadcast as "SharePanel".

#include <memory>
#include <string>

#include "app/Classes/view/nav/share/nav_share_dialog_host.h"
#include "app/Classes/view/nav/share/nav_share_dialog_view.h"
#include "app/Classes/view/social/share_sheet_presenter.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/uikit/kpx_confirmation_panel.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"

class NavShareDialog : public ns::Object {
public:
    static constexpr double kShowDuration = 0.4;
    static constexpr double kHideDuration = 0.25;
    static constexpr float kAlbumImageScale = 2.0f;
    // Where the e-mail settings panel sits in the header: the pad's x is counted from the right edge.
    static constexpr cg::Float kPanelTop = 16;
    static constexpr cg::Float kPadPanelRightInset = 5;

    static const std::string& emailSettingsPanelId();
    static constexpr const char* kMailErrorTitle = "$$$/NavMainView/MailError/Title=No Email Account";
    static constexpr const char* kMailErrorDescription =
        "$$$/NavMainView/MailError/Description=Touch configure to set up an email\naccount now.";
    static constexpr const char* kMailErrorCancel = "$$$/NavMainView/MailError/Cancel=Cancel";
    static constexpr const char* kMailErrorConfigure = "$$$/NavMainView/MailError/Configure=Configure";
    static constexpr const char* kMailSetUpURL = "mailto:";

    // A dialog for the header, its view added to the header under the bar, hidden.
    static std::shared_ptr<NavShareDialog> make(std::weak_ptr<NavShareDialogHost> host);
    explicit NavShareDialog(std::weak_ptr<NavShareDialogHost> host);

    // --- The header's share button ---
    // Checks what the header allows (no bar animation, no refused title, the bar shown), then toggles.
    void didTapShareButton();
    // Closes the e-mail settings panel, opens or closes the dialog and closes every other panel.
    void toggleShareDialog();
    void showShareDialogView(bool show, bool animated) { showShareDialogView(show, animated, false); }
    void showShareDialogView(bool show, bool animated, bool useFadeAnimation);
    bool isDialogShowing() const { return view_ && !view_->isHidden(); }

    // --- The dialog's buttons ---
    void didTapDialogShareButton();
    void didTapEmailButton();
    void didTapSendToVNButton();

    // --- The e-mail settings panel ---
    void showEmailSettingsConfirmationPanel(bool animated);
    void hideConfirmationPanel(bool animated);
    void closeEmailSettingsPanel();
    void handleEmailSettingsButtonClick();
    bool emailSettingsPanelIsShowing() const { return emailSettingsPanelIsShowing_; }

    // --- Responders' answers ---
    void saveToAlbumResult() {}
    void saveToAlbumFault() {}
    void pushToDesktopResult();
    void pushToDesktopFault() {}

    // --- From the header ---
    // The header was laid out again: a panel that is up is placed anew.
    void headerDidLayout();
    // After a rotation: the share sheet follows the share button.
    void didRotate() { sheet_->didRotate(); }
    // The panel broadcast: a hide-all that does not spare "SharePanel" closes the dialog.
    void navNotification(const ns::Notification& notification);

    const std::shared_ptr<NavShareDialogView>& view() const { return view_; }
    const std::shared_ptr<ShareSheetPresenter>& sheet() const { return sheet_; }
    bool sharePopoverShowing() const { return sheet_->sharePopoverShowing(); }
    const std::shared_ptr<KPXCommandResponder>& shareDialogResponder() const { return shareDialogResponder_; }

private:
    void install();
    void setShareButtonSelected(bool selected);
    std::shared_ptr<ns::Object> self() { return shared_from_this(); }

    std::weak_ptr<NavShareDialogHost> host_;
    std::shared_ptr<NavShareDialogView> view_;
    std::shared_ptr<ShareSheetPresenter> sheet_;
    std::shared_ptr<KPXCommandResponder> shareDialogResponder_;
    bool emailSettingsPanelIsShowing_ = false;
    ns::ObserverToken broadcast_;
};
