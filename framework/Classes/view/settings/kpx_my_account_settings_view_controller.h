#pragma once
// The My Account page: on the settings frame, the cloud-storage service (its icon and a welcome text asking
// the user to sign in), the account block (section title, the user's identity line, a note while the
// server is contacted, one large sign-in / sign-out button) and the storage figures. The page refreshes the
// account data each time it is built.
//
// The account-state logic (which views show, the button's text and action), the identity line, the storage
// block and the observation of the account model are the hooks below; here they do nothing.

#include <memory>
#include <optional>
#include <string>

#include "framework/Classes/view/settings/kpx_settings_view_controller.h"
#include "platform/uikit/image_view.h"

class KPXMyAccountSettingsViewController : public KPXSettingsViewController {
public:
    static std::shared_ptr<KPXMyAccountSettingsViewController> createController();
    ~KPXMyAccountSettingsViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    std::optional<std::string> viewTitle() const override;

    // The account block, with the cloud-storage block inside it.
    virtual void addMyAccountCloudUI();
    virtual void addSkyvaultUI();

    // --- Hooks of the account-state part of the page ----------------------------------------------------
    // The storage block, under the account block (advances offsetY).
    virtual void addAccountStorageUI() {}
    // Button state and text from the account model, then the blocks laid out for it.
    virtual void updateMyAccountStatus() {}
    // The identity line from the account's e-mail address.
    virtual void updateUserID() {}
    // Sign in, or sign out (asking first to stop synchronising).
    virtual void myAccountButtonAction() {}
    virtual void attachModelObservers() {}
    virtual void detachModelObservers() {}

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
};
