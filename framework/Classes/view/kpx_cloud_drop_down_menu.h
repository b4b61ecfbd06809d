#pragma once
// The organizer's cloud drop-down: the synchronisation switch, Wi-Fi-only synchronisation, the state of the
// synchronisation and the cloud storage in use against the quota. It follows the account and the file system
// by key-value observation for its whole life, and while shown asks every 15 seconds for a connectivity check
// and fresh storage figures. It changes settings only through the sync command.

#include <memory>
#include <vector>

#include "framework/Classes/uikit/kpx_any_drop_down_dialog.h"
#include "platform/foundation/observer_token.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/scroll_view.h"
#include "platform/uikit/small_controls.h"

class KPXProgressView;

class KPXCloudDropDownMenu : public KPXAnyDropDownDialog {
public:
    static constexpr double kRefreshInterval = 15.0;
    static constexpr float kDimmedAlpha = 0.3f;

    // A new menu, built (`init`), observing the model.
    static std::shared_ptr<KPXCloudDropDownMenu> make();
    KPXCloudDropDownMenu();
    ~KPXCloudDropDownMenu() override;

    ui::ViewPtr createContentView() override;
    void showDialogAnimated(bool show, bool animated) override;
    // Fits the scroll area to the room below the anchor.
    void updateCloudOrientation();

    void startTimer();
    void stopTimer();
    void onOffSyncSettingsAction();
    void wifiEnabledAction();
    void turnSyncOff();
    void cancelTurnOff();
    void updateSyncSwitches();
    void updateStorageInfo();
    void updateSyncProcessInfo();
    void attachObservers();
    void detachObservers();

    const std::shared_ptr<ui::Switch>& syncSettingsSwitchControl() const { return syncSettingsSwitchControl_; }
    const std::shared_ptr<ui::Button>& wifiCheckboxButton() const { return wifiCheckboxButton_; }
    const std::shared_ptr<ui::Label>& wifiEnabledLabel() const { return wifiEnabledLabel_; }
    const std::shared_ptr<ui::Label>& storageLabel() const { return storageLabel_; }
    const std::shared_ptr<ui::Label>& syncProcessPercentLabel() const { return syncProcessPercentLabel_; }
    const std::shared_ptr<ui::Label>& totalStorageLabel() const { return totalStorageLabel_; }
    const std::shared_ptr<KPXProgressView>& storageIndicator() const { return storageIndicator_; }
    const std::shared_ptr<ui::Label>& storageAmountLabel() const { return storageAmountLabel_; }
    const std::shared_ptr<ui::ImageView>& syncProcessImage() const { return syncProcessImage_; }
    const std::shared_ptr<ui::ScrollView>& cloudScrollView() const { return cloudScrollView_; }
    const std::shared_ptr<ns::Timer>& timer() const { return timer_; }
    const std::shared_ptr<ui::ImageView>& storageLevelImage() const { return storageLevelImage_; }
    bool observing() const { return !observations_.empty(); }

private:
    void addSyncRow();
    void addWifiRow();
    void addSyncProcessRow();
    void addStorageRow();
    // The views that dim while synchronisation is off.
    std::vector<ui::ViewPtr> dimmableViews() const;

    std::shared_ptr<ui::Switch> syncSettingsSwitchControl_;
    std::shared_ptr<ui::Button> wifiCheckboxButton_;
    std::shared_ptr<ui::Label> wifiEnabledLabel_;
    std::shared_ptr<ui::Label> storageLabel_;
    std::shared_ptr<ui::Label> syncProcessPercentLabel_;
    std::shared_ptr<ui::Label> totalStorageLabel_;
    std::shared_ptr<KPXProgressView> storageIndicator_;
    std::shared_ptr<ui::Label> storageAmountLabel_;
    std::shared_ptr<ui::ImageView> syncProcessImage_;
    std::shared_ptr<ui::ScrollView> cloudScrollView_;
    std::shared_ptr<ns::Timer> timer_;
    std::shared_ptr<ui::ImageView> storageLevelImage_;
    std::vector<ns::ObserverToken> observations_;
};
