#pragma once
// What the application delegate and the organizer need of the accounts subsystem: the sign-in
// presenter installed at launch and the expired-sign-in alert. The accounts subsystem fills these slots
// when it starts; an empty slot installs nothing and shows nothing.

#include <functional>
#include <memory>

class IKPXAuthenticationPresenter {
public:
    virtual ~IKPXAuthenticationPresenter() = default;
};

// The process-wide sign-in presenter.
class KPXAuthenticationPresenter {
public:
    KPXAuthenticationPresenter() = delete;
    static std::shared_ptr<IKPXAuthenticationPresenter> instance();
    static void setInstance(std::shared_ptr<IKPXAuthenticationPresenter> presenter);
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
