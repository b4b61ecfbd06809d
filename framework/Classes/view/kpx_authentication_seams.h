#pragma once
// The sign-in presenter seam: the protocol the account service talks to, the process-wide holder (empty
// until the application installs its presenter at launch; empty behaves as the null presenter), and the
// organizer's expired-sign-in alert, whose slot the application's start-up fills.

#include <functional>
#include <memory>
#include <string>

namespace ui {
class WebView;
}

// What the account service asks of the sign-in screen. Every method has the null presenter's answer as its
// default: no screen, nothing shown.
class IKPXAuthenticationPresenter {
public:
    virtual ~IKPXAuthenticationPresenter() = default;
    // Takes the sign-in view and schedules the screen; NO when the screen cannot come (offline).
    virtual bool startAuthenticationUI(const std::shared_ptr<ui::WebView>& webView) { return false; }
    virtual void showAuthenticationUI() {}
    virtual void hideAuthenticationUI() {}
    // The sign-in page could not be shown; `reason` says why in words (empty when nothing more is known).
    virtual void showAuthenticationServerAlert(const std::string& reason) {}
    virtual void showAuthenticationExpiredAlert() {}
};

// The process-wide sign-in presenter.
class KPXAuthenticationPresenter {
public:
    KPXAuthenticationPresenter() = delete;
    static std::shared_ptr<IKPXAuthenticationPresenter> instance();
    static void setInstance(std::shared_ptr<IKPXAuthenticationPresenter> presenter);
    // A presenter that never shows a screen: startAuthenticationUI answers NO, the rest does nothing.
    static std::shared_ptr<IKPXAuthenticationPresenter> nullPresenter();
};

// Shows nothing and refuses every sign-in that needs the screen.
class KPXNullAuthenticationPresenter : public IKPXAuthenticationPresenter {};

// The alert that offers to sign in again once the sign-in has expired.
class KPXAuthenticationExpiredAlert {
public:
    KPXAuthenticationExpiredAlert() = delete;
    static void show();
    static void setImplementation(std::function<void()> show);
};
