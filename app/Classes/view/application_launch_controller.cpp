/*
 * Shows a launch image under a blocking "data is being updated" message until the shared Model
 * instance exists, then gives way to the organizer. The message goes up when the view appears. An
 * observation of Model's "instance", made in the constructor, triggers the swap. The swap does not
 * take the message down; that is a separate call to hideMigratingIndicator().
 */
#include "app/Classes/view/application_launch_controller.h"

#include "app/Classes/model/model.h"
#include "app/Classes/view/organizer_view_controller.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "platform/foundation/format.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/uikit/application.h"
#include "platform/uikit/image.h"
#include "platform/uikit/navigation_controller.h"

namespace {

constexpr const char* kMigratingMessage =
    "$$$/ApplicationLaunch/MigratingMessage=Your data is being updated. Depending on amount and complexity this "
    "may take from a few seconds up to several minutes.";
// The two %d take done, then total: (3, 10) ends this text with "3 of 10".
constexpr const char* kProgressMessage =
    "$$$/ApplicationLaunch/ProgressMessage=Your data is being updated. Depending on amount and complexity this "
    "may take from a few seconds up to several minutes.\n%d of %d";

}  // namespace

std::shared_ptr<ApplicationLaunchController> ApplicationLaunchController::createController() {
    return std::make_shared<ApplicationLaunchController>();
}

std::string ApplicationLaunchController::migratingString() { return kpx::LocalizeZString(kMigratingMessage); }

std::string ApplicationLaunchController::migratingProgressString(int done, int total) {
    return ns::format(kpx::LocalizeZString(kProgressMessage), done, total);
}

void ApplicationLaunchController::showMigratingIndicator() {
    KPXActivityBlocker::show(ui::Application::sharedApplication()->keyWindow());
    KPXActivityBlocker::setMessageWidth(kMessageWidth);
    KPXActivityBlocker::showMessage(migratingString());
}

// Changes only the text. The blocker and its message width come from the overload without
// arguments, so that one has to run first.
void ApplicationLaunchController::showMigratingIndicator(int done, int total) {
    KPXActivityBlocker::showMessage(migratingProgressString(done, total));
}

void ApplicationLaunchController::hideMigratingIndicator() { KPXActivityBlocker::hide(); }

ApplicationLaunchController::ApplicationLaunchController() {
    // The token dies with the controller, so the observer never outlives it.
    modelObservation_ = ns::observeKeyPath(Model::classObject(), "instance", 0, [this](const ns::KeyValueChange&) {
        // Replacing the navigation stack can release the last outside reference to this controller
        // in the middle of its own callback; this one holds it until the callback returns. It
        // needs a shared_ptr owner, which createController() provides.
        auto keep = shared_from_this();
        modelInstanceChanged();
    });
}

// Before loadView() there is no image view, and the name is chosen for an empty rectangle.
std::string ApplicationLaunchController::updateLaunchImageName() const {
    const cg::Rect frame = launchImage_ ? launchImage_->frame() : cg::Rect{};
    return KPXOrganizerViewController::launchImageNameForFrame(frame);
}

void ApplicationLaunchController::updateLaunchImage() {
    if (launchImage_) launchImage_->setImage(ui::Image::imageNamed(updateLaunchImageName()));
}

void ApplicationLaunchController::loadView() {
    launchImage_ = std::make_shared<ui::ImageView>(cg::Rect{});
    setView(launchImage_);
    updateLaunchImage();
}

// The image depends on the frame, which starts empty and can change with rotation, so it is chosen
// again at each layout.
void ApplicationLaunchController::viewWillLayoutSubviews() { updateLaunchImage(); }

void ApplicationLaunchController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    showMigratingIndicator();
}

bool ApplicationLaunchController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    return kpx::UIDeviceCurrentDeviceIsPad() || o == ui::InterfaceOrientation::Portrait;
}

// In UIKit's numbering 1 is portrait, so this agrees with the method above.
bool ApplicationLaunchController::viewSupportsInterfaceOrientation(int orientation) {
    return kpx::UIDeviceCurrentDeviceIsPad() || orientation == 1;
}

// A change to null, or one that arrives outside a navigation controller, leaves the launch screen
// up until the next change. The organizer becomes the whole stack, so there is no way back to this
// screen.
void ApplicationLaunchController::modelInstanceChanged() {
    if (!Model::instance()) return;
    auto nav = navigationController();
    if (!nav) return;
    nav->setViewControllers({OrganizerViewController::createControllerWithPendingActivate()}, false);
}
