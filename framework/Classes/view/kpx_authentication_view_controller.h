#pragma once
// The modal sign-in screen around the identity client's web view: a dark header with Cancel, and
// "Contacting server..." with a spinner under the web view until its page has loaded. The screen is not
// presented at once: a delayed show keeps the activity blocker over the window for up to the delay, and the
// page's loading shows it sooner. Its seven states keep shows and closes that cross a running transition
// in order. Main thread.

#include <memory>

#include "framework/Classes/uikit/kpx_autorotate_view_controller.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/view_controller.h"
#include "platform/uikit/web_view.h"

enum KPXAuthenticationViewState : int {
    KPXAuthenticationViewStateDelaying = 0,
    KPXAuthenticationViewStateAppearing = 1,
    KPXAuthenticationViewStateAppearingThenClose = 2,
    KPXAuthenticationViewStateVisible = 3,
    KPXAuthenticationViewStateDisappearing = 4,
    KPXAuthenticationViewStateDisappearingThenShow = 5,
    KPXAuthenticationViewStateHidden = 6,
};

class KPXAuthenticationViewController : public ui::ViewController, public KPXAutorotateViewController {
public:
    // The activity indicator's tag.
    static constexpr int kActivityIndicatorTag = 1;

    static std::shared_ptr<KPXAuthenticationViewController> createController();

    void addWebView(const std::shared_ptr<ui::WebView>& webView);
    void showViewAfterDelay(double seconds);
    void showView();
    void showViewInternal();
    void closeView();
    void cancelShowView();
    void closeViewInternal();
    // Cancel: cancels the sign-in; the screen closes when the account service then hides the UI.
    void cancelButtonAction();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const;
    bool viewSupportsInterfaceOrientation(int orientation) override;
    bool lockStatusBarToViewOrientation() override;

    int viewState() const { return viewState_; }
    void setViewState(int state) { viewState_ = state; }
    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }
    const std::shared_ptr<ns::Timer>& delayTimer() const { return delayTimer_; }
    ui::ViewControllerPtr ourPresentingViewController() const { return ourPresentingViewController_.lock(); }

    // W × H of the screen: 600 × 644 on the pad, 320 × 480 on the phone.
    static cg::Size screenSize();

private:
    bool isPad() const;
    void squareCorners();
    void removeWebView();

    std::weak_ptr<ui::ViewController> ourPresentingViewController_;
    int viewState_ = KPXAuthenticationViewStateHidden;
    std::weak_ptr<ui::WebView> webView_;
    std::shared_ptr<ns::Timer> delayTimer_;
};
