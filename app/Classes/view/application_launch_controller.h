#pragma once
// The root screen while the application model does not exist yet (start-up migrates the store first): the
// launch picture under the activity blocker's "data is being updated" message. It hands the stack to the
// organizer as soon as the model is installed. Its class functions are the application's one place for
// the migration indicator, also while pages are migrated over the organizer.

#include <memory>
#include <string>

#include "framework/Classes/uikit/kpx_autorotate_view_controller.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/view_controller.h"

class ApplicationLaunchController : public ui::ViewController, public KPXAutorotateViewController {
public:
    static constexpr float kMessageWidth = 300;

    static std::shared_ptr<ApplicationLaunchController> createController();
    static std::string migratingString();
    // The message followed by "done of total" on a line of its own.
    static std::string migratingProgressString(int done, int total);
    static void showMigratingIndicator();
    static void showMigratingIndicator(int done, int total);
    static void hideMigratingIndicator();

    ApplicationLaunchController();

    const std::shared_ptr<ui::ImageView>& launchImage() const { return launchImage_; }
    // The launch picture for the view's current frame, chosen as the organizer chooses its own.
    std::string updateLaunchImageName() const;

    void loadView() override;
    void viewWillLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
    bool viewSupportsInterfaceOrientation(int orientation) override;

private:
    void modelInstanceChanged();
    void updateLaunchImage();

    std::shared_ptr<ui::ImageView> launchImage_;
    ns::ObserverToken modelObservation_;
};
