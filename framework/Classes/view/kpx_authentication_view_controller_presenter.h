#pragma once
// The presenter the application installs at launch: the modal sign-in screen around the identity client's
// web view, and three alerts (offline, server unreachable, sign-in expired). Main thread.

#include <memory>

#include "framework/Classes/view/kpx_authentication_seams.h"
#include "framework/Classes/view/kpx_authentication_view_controller.h"
#include "platform/uikit/alert_view.h"

class KPXAuthenticationViewControllerPresenter : public IKPXAuthenticationPresenter,
                                                 public ui::AlertViewDelegate,
                                                 public std::enable_shared_from_this<KPXAuthenticationViewControllerPresenter> {
public:
    static std::shared_ptr<KPXAuthenticationViewControllerPresenter> createPresenter();

    bool startAuthenticationUI(const std::shared_ptr<ui::WebView>& webView) override;
    void showAuthenticationUI() override;
    void hideAuthenticationUI() override;
    // The server message, with the reason under it when there is one.
    void showAuthenticationServerAlert(const std::string& reason) override;
    void showAuthenticationExpiredAlert() override;
    void showOfflineAlert();

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    const std::shared_ptr<KPXAuthenticationViewController>& authenticationViewController() const { return screen_; }
    const std::shared_ptr<ui::AlertView>& authenticationServerAlert() const { return serverAlert_; }
    const std::shared_ptr<ui::AlertView>& authenticationExpiredAlert() const { return expiredAlert_; }

private:
    const std::shared_ptr<KPXAuthenticationViewController>& screen();

    std::shared_ptr<KPXAuthenticationViewController> screen_;
    std::shared_ptr<ui::AlertView> serverAlert_;
    std::shared_ptr<ui::AlertView> expiredAlert_;
};
