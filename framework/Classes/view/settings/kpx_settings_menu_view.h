#pragma once
// The organizer's settings drop-down: My Account and Preferences rows under an optional block the host
// supplies, fitted to the room under its anchor. It only reports which row was tapped.

#include <memory>

#include "framework/Classes/uikit/kpx_any_drop_down_dialog.h"
#include "platform/uikit/button.h"
#include "platform/uikit/scroll_view.h"

class KPXSettingsMenuDelegate {
public:
    virtual ~KPXSettingsMenuDelegate() = default;
    // The block to show above the rows, laid out for the width; null for none.
    virtual ui::ViewPtr settingsMenuGetCustomContentView(float width) = 0;
    virtual void settingsMenuShowMyAccountAction() = 0;
    virtual void settingsMenuShowPreferencesAction() = 0;
};

class KPXSettingsMenuView : public KPXAnyDropDownDialog {
public:
    static std::shared_ptr<KPXSettingsMenuView> make();

    ui::ViewPtr createContentView() override;
    void setStrings();
    void updateSettingsCustomView();
    void updateSettingsOrientation();
    void showMyAccountAction(const ns::Variant& sender);
    void showPreferencesAction(const ns::Variant& sender);

    void setSettingsMenuDelegate(std::weak_ptr<KPXSettingsMenuDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<KPXSettingsMenuDelegate> settingsMenuDelegate() const { return delegate_.lock(); }
    const std::shared_ptr<ui::ScrollView>& contentView() const { return contentView_; }
    const ui::ViewPtr& customContentView() const { return customContentView_; }
    const ui::ViewPtr& staticContentView() const { return staticContentView_; }
    const std::shared_ptr<ui::Button>& myAccountButton() const { return myAccountButton_; }
    const std::shared_ptr<ui::Button>& preferencesButton() const { return preferencesButton_; }

private:
    void setAreaHeight(cg::Float height);

    std::weak_ptr<KPXSettingsMenuDelegate> delegate_;
    std::shared_ptr<ui::ScrollView> contentView_;
    ui::ViewPtr customContentView_;
    ui::ViewPtr staticContentView_;
    std::shared_ptr<ui::Button> myAccountButton_;
    std::shared_ptr<ui::Button> preferencesButton_;
};
