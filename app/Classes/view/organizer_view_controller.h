#pragma once
// The application's organizer screen over the framework's: it picks the first-launch pop-ups (usage
// tracking, the settings panel once per version), opens the preferences, holds back the becoming-active
// handling while the activity blocker is up, and asks for a store rating after heavy use.

#include <memory>

#include "app/Classes/view/organizer_data_mediator.h"
#include "app/Classes/view/upsell/whats_new_view.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "framework/Classes/view/kpx_responder_notices.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/alert_view.h"

class OrganizerViewController : public KPXOrganizerViewController,
                                public KPXResponderNotices,
                                public ui::AlertViewDelegate {
public:
    static constexpr std::int32_t kRatingStrokeCount = 5000;
    static constexpr const char* kRatingTitle =
        "$$$/OrganizerViewController/AppRatingAlert/Title=Would you like to \nrate Tavex Dorvo?";
    static constexpr const char* kRatingDontAsk = "$$$/OrganizerViewController/AppRatingAlert/DontAsk=Don't ask me again";
    static constexpr const char* kRatingOk = "$$$/OrganizerViewController/AppRatingAlert/Ok=Yes, rate now";
    static constexpr const char* kRatingRemindMeLater =
        "$$$/OrganizerViewController/AppRatingAlert/RemindMeLater=Remind me later";

    static std::shared_ptr<OrganizerViewController> createController();
    static std::shared_ptr<OrganizerViewController> createControllerWithPendingActivate();
    ~OrganizerViewController() override;

    std::shared_ptr<KPXOrganizerDataMediator> organizerDataMediator() const override { return mediator_; }
    const std::shared_ptr<OrganizerDataMediator>& dataMediator() const { return mediator_; }
    const std::shared_ptr<WhatsNewView>& whatsNewView() const { return whatsNewView_; }
    const std::shared_ptr<ui::AlertView>& appRatingAlert() const { return appRatingAlert_; }
    bool pendingDidBecomeActive() const { return pendingDidBecomeActive_; }

    void viewDidUnload();
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override;

    void handleDidBecomeActive() override;
    bool shouldAutoShowTrackingOptIn() override;
    void setUsageTrackingOptIn(bool optIn) override;
    bool shouldAutoShowSettings() override;
    ui::ViewPtr getCustomSettingsView(float width) override;
    void showPreferencesSettingsAction() override;

    void showAppRatingAlert();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void redirectToAppStoreForRating();
    // The store's review page of this application, from the configuration ("AppStoreReviewURL" followed
    // by "AppStoreIdentifier" in the information dictionary); empty when not configured.
    static std::string appStoreReviewURL();

private:
    void init(bool pendingActivate);
    void blockerShowingChanged();

    std::shared_ptr<OrganizerDataMediator> mediator_;
    std::shared_ptr<WhatsNewView> whatsNewView_;
    std::shared_ptr<ui::AlertView> appRatingAlert_;
    bool pendingDidBecomeActive_ = false;
    ns::ObserverToken blockerObservation_;
};
