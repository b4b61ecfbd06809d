/*
 * Turns the screens of a navigation stack to the device's orientation by setting their transform
 * and bounds. Device notifications, the stack's appearance and the delegate call before a screen
 * is shown all lead to updateViewControllerOrientation, which turns the screen or tells it that it
 * stayed, then settles the status bar. A screen's orientation is not stored but read back from its
 * transform. The last valid device orientation and the text-editing flag are shared by all
 * controllers of this class. Screens that are not a KPXAutorotateViewController are left alone.
 */
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"

#include <cmath>
#include <numbers>

#include "platform/foundation/notification_center.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/text_field.h"
#include "platform/uikit/upright_orientation.h"
#include "platform/uikit/window.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kTurnDuration = 0.2;
// What screens are told, although the controller's own turn is shorter.
constexpr double kReportedTurnDuration = 0.4;

// The last valid device orientation seen by any autorotating controller.
int currentInterfaceOrientation = 1;
// Set while a text field of the window edits, cleared once the keyboard has hidden.
bool isEditingATextField = false;

bool isValidOrientation(int o) { return o >= 1 && o <= 4; }

int deviceOrientation() { return static_cast<int>(ui::deviceOrientation()); }

}  // namespace

float angleForOrientation(int orientation) { return ui::rotationForOrientation(orientation); }

cg::Rect boundsForOrientation(int orientation, cg::Size size) { return ui::boundsTurnedUpright(orientation, size); }

float turnAngleForOrientation(int orientation, cg::Size size) {
    return ui::rotationForOrientation(ui::orientationToTurnUpright(orientation, size));
}

void turnUprightForOrientation(ui::View& view, int orientation, cg::Size size) {
    view.setTransform(cg::AffineTransform::makeRotation(turnAngleForOrientation(orientation, size)));
    // Bounds rather than frame, since a frame is not meaningful to set once a rotation is in
    // place.
    view.setBounds(boundsForOrientation(orientation, size));
}

// The view is ignored: the answer is the angle of the last valid device orientation.
float angleOfViewInWorld(const ui::View*) { return angleForOrientation(currentInterfaceOrientation); }

std::shared_ptr<KPXAutorotateNavigationController> KPXAutorotateNavigationController::make(
    const ui::ViewControllerPtr& root) {
    auto controller = std::make_shared<KPXAutorotateNavigationController>();
    if (root) controller->setViewControllers({root}, false);
    return controller;
}

KPXAutorotateNavigationController::~KPXAutorotateNavigationController() = default;

void KPXAutorotateNavigationController::resetOrientationStateForTesting() {
    currentInterfaceOrientation = 1;
    isEditingATextField = false;
}

void KPXAutorotateNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    auto self = std::static_pointer_cast<KPXAutorotateNavigationController>(shared_from_this());
    // Being its own delegate lets the controller turn a screen before it is shown.
    setDelegate(std::static_pointer_cast<ui::NavigationControllerDelegate>(self));
    // The observer blocks hold it weakly; a strong reference kept through observers_ would be a
    // cycle.
    std::weak_ptr<KPXAutorotateNavigationController> weak = self;
    auto& center = ns::NotificationCenter::defaultCenter();
    // Read once, when the view loads, and used as the sender filter for the text field and
    // keyboard notifications. The device notification passes null to accept any sender.
    ns::ObjectPtr window = view()->window();
    observers_.push_back(center->addObserver(ui::DeviceOrientationDidChangeNotification, nullptr, [weak](auto&) {
        if (auto s = weak.lock()) s->handleOrientationChanged();
    }));
    observers_.push_back(center->addObserver(ui::TextFieldTextDidBeginEditingNotification, window, [weak](auto&) {
        if (auto s = weak.lock()) s->handleTextFieldDidBeginEditing();
    }));
    observers_.push_back(center->addObserver(ui::KeyboardDidHideNotification, window, [weak](auto&) {
        if (auto s = weak.lock()) s->handleKeyboardDidHide();
    }));
}

void KPXAutorotateNavigationController::viewWillAppear(bool animated) {
    ui::NavigationController::viewWillAppear(animated);
    if (auto top = topViewController()) updateViewControllerOrientation(top.get(), false);
}

void KPXAutorotateNavigationController::navigationControllerWillShowViewController(ui::NavigationController&,
                                                                                   ui::ViewController& controller,
                                                                                   bool) {
    // Uses the controller passed in, because the incoming screen need not be the visible one yet.
    updateViewControllerOrientation(&controller, false);
}

void KPXAutorotateNavigationController::handleOrientationChanged() {
    updateViewControllerOrientation(visibleViewController().get(), true);
}

void KPXAutorotateNavigationController::handleTextFieldDidBeginEditing() {
    // The flag has to change before the update, which reads it to choose between the screen's and
    // the device's orientation.
    isEditingATextField = true;
    updateStatusBarOrientation(visibleViewController().get());
}

void KPXAutorotateNavigationController::handleKeyboardDidHide() {
    isEditingATextField = false;
    updateStatusBarOrientation(visibleViewController().get());
}

void KPXAutorotateNavigationController::updateViewControllerOrientation(ui::ViewController* controller,
                                                                        bool animated) {
    const int device = deviceOrientation();
    // An invalid reading changes nothing, so currentInterfaceOrientation keeps its last valid
    // value.
    if (!isValidOrientation(device)) return;
    const int previous = currentInterfaceOrientation;
    // Stored even if the screen cannot turn, so angleOfViewInWorld still follows the device.
    currentInterfaceOrientation = device;
    auto* screen = dynamic_cast<KPXAutorotateViewController*>(controller);
    if (!screen) return;
    const int shown = orientationFor(*controller);
    // With the view at 1 and the device at 3, a screen that supports 3 is turned and told 3. One
    // that refuses, or already stands at 3, gets didNotRotate with the previous device
    // orientation.
    if (device != shown && screen->viewSupportsInterfaceOrientation(device)) {
        rotateViewToOrientation(*controller, device, animated);
        screen->willAnimateRotationToInterfaceOrientation(device, kReportedTurnDuration);
    } else {
        screen->didNotRotateFromInterfaceOrientation(previous);
    }
    // Comes after the turn because a locked status bar takes its orientation from the view's new
    // transform.
    updateStatusBarOrientation(controller);
}

void KPXAutorotateNavigationController::updateStatusBarOrientation(ui::ViewController* controller) {
    auto* screen = dynamic_cast<KPXAutorotateViewController*>(controller);
    if (!screen) return;
    int orientation = deviceOrientation();
    // orientationFor yields only 1 to 4, so this branch needs no validity check. Otherwise the bar
    // follows the device, even where the screen itself did not turn.
    if (screen->lockStatusBarToViewOrientation() || isEditingATextField) {
        orientation = orientationFor(*controller);
    } else if (!isValidOrientation(orientation)) {
        return;
    }
    if (static_cast<int>(ui::statusBarOrientation()) != orientation) {
        ui::setStatusBarOrientation(static_cast<ui::InterfaceOrientation>(orientation));
    }
}

int KPXAutorotateNavigationController::orientationFor(ui::ViewController& controller) {
    // Where the transform takes the point (1, 0). For a pure rotation that is (cos, sin), so atan2
    // gives back the angle.
    const cg::AffineTransform t = controller.view()->transform();
    const float x = static_cast<float>(t.a + t.tx);
    const float y = static_cast<float>(t.b + t.ty);
    float angle = std::atan2(y, x);
    if (angle < 0) angle += 2 * kPi;
    // Eighths of a turn; adding one before halving centres each quarter on its right angle, so
    // rounding noise does no harm. 90 degrees is sector 2, or 1 if slightly less, and both give
    // case 1, orientation 3. Sectors 7 and 0 both give case 0. The cases must stay the inverse of
    // angleForOrientation.
    const int sector = static_cast<int>(std::floor(angle * 8 / (2 * kPi)));
    switch (((sector + 1) % 8) / 2) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    case 3: return 4;
    default: return 1;
    }
}

void KPXAutorotateNavigationController::rotateViewToOrientation(ui::ViewController& controller, int orientation,
                                                                bool animated) {
    const cg::AffineTransform rotation = cg::AffineTransform::makeRotation(angleForOrientation(orientation));
    // The size comes from the navigation controller's own view, not from the screen being turned,
    // whose bounds may still be those of its earlier orientation.
    const cg::Size size = view()->bounds().size;
    const cg::Rect bounds = boundsForOrientation(orientation, size);
    ui::ViewPtr target = controller.view();
    auto apply = [target, rotation, bounds] {
        // The angle is absolute, so turning twice to the same orientation has no further effect.
        target->setTransform(rotation);
        target->setBounds(bounds);
    };
    if (animated) {
        ui::View::animateWithDuration(kTurnDuration, apply);
    } else {
        apply();
    }
}
