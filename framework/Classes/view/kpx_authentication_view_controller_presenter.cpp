#include "framework/Classes/view/kpx_authentication_view_controller_presenter.h"

#include "framework/Classes/control/kpx_account_command.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_host_strings.h"

namespace {

// The screen shows at the latest this long after a sign-in asked for it.
constexpr double kShowDelay = 2.0;

std::shared_ptr<KPXAccountModel> accountData() {
    const auto model = KPXModel::instance();
    return model ? model->accountData() : nullptr;
}

std::string text(std::string (KPXAllStrings::*question)() const) {
    const auto strings = kpx::HostStrings();
    return strings ? ((*strings).*question)() : std::string();
}

}  // namespace

std::shared_ptr<KPXAuthenticationViewControllerPresenter> KPXAuthenticationViewControllerPresenter::createPresenter() {
    return std::make_shared<KPXAuthenticationViewControllerPresenter>();
}

const std::shared_ptr<KPXAuthenticationViewController>& KPXAuthenticationViewControllerPresenter::screen() {
    if (!screen_) screen_ = KPXAuthenticationViewController::createController();
    return screen_;
}

bool KPXAuthenticationViewControllerPresenter::startAuthenticationUI(const std::shared_ptr<ui::WebView>& webView) {
    const auto account = accountData();
    if (!account || account->networkState() == KPXAccountModel::kNoNetwork) {
        showOfflineAlert();
        return false;
    }
    screen()->addWebView(webView);
    screen_->showViewAfterDelay(kShowDelay);
    return true;
}

void KPXAuthenticationViewControllerPresenter::showAuthenticationUI() { screen()->showView(); }

void KPXAuthenticationViewControllerPresenter::hideAuthenticationUI() {
    if (!screen_) return;
    if (serverAlert_) {
        // The screen stays with its message until the user has answered the alert.
        screen_->cancelShowView();
        return;
    }
    screen_->closeView();
    screen_.reset();
}

void KPXAuthenticationViewControllerPresenter::showOfflineAlert() {
    ui::AlertView::make("", text(&KPXAllStrings::authenticationPresenterOfflineAlertMessage), {},
                        text(&KPXAllStrings::authenticationPresenterOfflineAlertOkButton))
        ->show();
}

void KPXAuthenticationViewControllerPresenter::showAuthenticationServerAlert(const std::string& reason) {
    // The fixed message alone would send the user to check the network when, say, no browser could be
    // opened: the reason goes under it.
    std::string message = text(&KPXAllStrings::authenticationPresenterServerAlertMessage);
    if (!reason.empty()) message += "\n\n" + reason;
    serverAlert_ = ui::AlertView::make("", message, weak_from_this(),
                                       text(&KPXAllStrings::authenticationPresenterOfflineAlertOkButton));
    serverAlert_->show();
}

void KPXAuthenticationViewControllerPresenter::showAuthenticationExpiredAlert() {
    expiredAlert_ = ui::AlertView::make("", text(&KPXAllStrings::authenticationPresenterExpiredAlertMessage),
                                        weak_from_this(), "",
                                        {text(&KPXAllStrings::authenticationPresenterExpiredAlertSignOutButton),
                                         text(&KPXAllStrings::authenticationPresenterExpiredAlertSignInAgainButton)});
    expiredAlert_->show();
}

void KPXAuthenticationViewControllerPresenter::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (expiredAlert_.get() == &alert) {
        expiredAlert_.reset();
        if (index == 0) {
            KPXAccountCommand::signOut();
        } else {
            KPXAccountCommand::signInWithCompletionBlock([] {
                const auto account = accountData();
                if (account && account->authenticationState() == KPXAccountModel::kSignedOut) KPXAccountCommand::signOut();
            });
        }
    } else if (serverAlert_.get() == &alert) {
        serverAlert_.reset();
        hideAuthenticationUI();
    }
}
