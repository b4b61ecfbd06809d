#pragma once
// The My Account page: on the settings frame, the cloud-storage service (its icon and a welcome text asking
// the user to sign in), the account block (section title, the user's identity line, a note while the
// server is contacted, one large sign-in / sign-out button) and the storage figures. The page refreshes the
// account data each time it is built.
//
// The page follows the account model and the file system by key-value observation, and while on screen asks
// for fresh storage figures every minute (and on return to the foreground). It changes the account only
// through the account commands.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/view/settings/kpx_settings_view_controller.h"
#include "platform/foundation/observer_token.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/image_view.h"

class KPXProgressView;

// Info.plist: the address of the maker's web site whose account-management page the page can open
// (https only); unset, nothing is opened.
inline constexpr const char* kKPXAccountManagementSiteKey = "DorvoAccountManagementSite";

class KPXMyAccountSettingsViewController : public KPXSettingsViewController {
public:
    static std::shared_ptr<KPXMyAccountSettingsViewController> createController();
    KPXMyAccountSettingsViewController();
    ~KPXMyAccountSettingsViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    std::optional<std::string> viewTitle() const override;

    // The account block, with the cloud-storage block inside it.
    virtual void addMyAccountCloudUI();
    virtual void addSkyvaultUI();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    enum ButtonState { kButtonStateOffline = 0, kButtonStateSignIn = 2, kButtonStateSignOut = 3, kButtonStateSigningIn = 4 };
    enum Layout { kLayoutSignedIn = 0, kLayoutContacting = 1, kLayoutWelcome = 2 };

    // The storage block, under the account block (advances offsetY).
    virtual void addAccountStorageUI();
    // Button state and text from the account model, then the blocks laid out for it.
    virtual void updateMyAccountStatus();
    virtual void layoutContent(int layout);
    // The identity line from the account's e-mail address.
    virtual void updateUserID();
    virtual void updateStorageUI();
    // Sign in, or sign out (asking first to stop synchronising).
    virtual void myAccountButtonAction();
    void turnSyncOff();
    void cancelTurnOff() {}
    // Opens the account-management page of the configured site; nothing when none is configured.
    void manageAccountLinkAction();
    void startTimer();
    void stopTimer();
    void handleTimer();
    void becomeActive();
    virtual void attachModelObservers();
    virtual void detachModelObservers();

    int myAccountButtonState() const { return myAccountButtonState_; }
    bool observing() const { return !observations_.empty(); }
    const std::shared_ptr<ns::Timer>& timer() const { return timer_; }
    const std::shared_ptr<ui::Label>& accountStorageLabel() const { return accountStorageLabel_; }
    const std::shared_ptr<ui::Label>& storageLabel() const { return storageLabel_; }
    const std::shared_ptr<ui::View>& accountStorageView() const { return accountStorageView_; }
    const std::shared_ptr<ui::Label>& totalStorageLabel() const { return totalStorageLabel_; }
    const std::shared_ptr<KPXProgressView>& storageIndicator() const { return storageIndicator_; }
    const std::shared_ptr<ui::Label>& storageAmountLabel() const { return storageAmountLabel_; }

    bool isIpad() const { return isIpad_; }
    float offsetX() const { return offsetX_; }
    float offsetY() const { return offsetY_; }
    void setOffsetY(float y) { offsetY_ = y; }
    const std::shared_ptr<ui::ImageView>& bannerView() const { return banner_; }
    const std::shared_ptr<ui::Label>& accountLabel() const { return accountLabel_; }
    const std::shared_ptr<ui::ImageView>& skyvaultIcon() const { return skyvaultIcon_; }
    const std::shared_ptr<ui::Label>& welcomeText() const { return welcomeText_; }
    const std::shared_ptr<ui::Label>& tavexIDLabel() const { return tavexIDLabel_; }
    const std::shared_ptr<ui::Label>& contactingServerLabel() const { return contactingServerLabel_; }
    const std::shared_ptr<ui::Button>& myAccountButton() const { return myAccountButton_; }
    const std::shared_ptr<ui::Label>& accountButtonLabel() const { return accountButtonLabel_; }

private:
    std::shared_ptr<ui::Label> makeLabel(const cg::Rect& frame, const cg::Font& font) const;

    bool isIpad_ = false;
    float offsetX_ = 0;
    float offsetY_ = 0;
    std::shared_ptr<ui::ImageView> banner_;
    std::shared_ptr<ui::Label> accountLabel_;
    std::shared_ptr<ui::ImageView> skyvaultIcon_;
    std::shared_ptr<ui::Label> welcomeText_;
    std::shared_ptr<ui::Label> tavexIDLabel_;
    std::shared_ptr<ui::Label> contactingServerLabel_;
    std::shared_ptr<ui::Button> myAccountButton_;
    std::shared_ptr<ui::Label> accountButtonLabel_;
    std::shared_ptr<ui::Label> accountStorageLabel_;
    std::shared_ptr<ui::Label> storageLabel_;
    std::shared_ptr<ui::View> accountStorageView_;
    std::shared_ptr<ui::Label> totalStorageLabel_;
    std::shared_ptr<KPXProgressView> storageIndicator_;
    std::shared_ptr<ui::Label> storageAmountLabel_;
    int myAccountButtonState_ = kButtonStateOffline;
    std::vector<ns::ObserverToken> observations_;
    std::shared_ptr<ns::Timer> timer_;
    ns::ObserverToken foregroundObservation_;
};
