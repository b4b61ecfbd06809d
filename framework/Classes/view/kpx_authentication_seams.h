#pragma once
// What the application delegate and the organizer need of the accounts subsystem: the sign-in
// presenter installed at launch and the expired-sign-in alert. The accounts subsystem fills these slots
// when it starts; an empty slot installs nothing and shows nothing.

#include <functional>
#include <memory>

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
    virtual void showAuthenticationServerAlert() {}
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

// Makes the sign-in presenter that shows the sign-in screen; none while its maker is not installed.
class KPXAuthenticationViewControllerPresenter {
public:
    KPXAuthenticationViewControllerPresenter() = delete;
    static std::shared_ptr<IKPXAuthenticationPresenter> createPresenter();
    static void setPresenterMaker(std::function<std::shared_ptr<IKPXAuthenticationPresenter>()> maker);
};

// The alert that offers to sign in again once the sign-in has expired.
class KPXAuthenticationExpiredAlert {
public:
    KPXAuthenticationExpiredAlert() = delete;
    static void show();
    static void setImplementation(std::function<void()> show);
};
