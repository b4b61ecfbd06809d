/*
 * Holds the device and status bar orientations as process-wide values and announces changes on the
 * default notification centre. A host passes its window, whose size decides both values; the
 * device one is set first, then the status bar's, and the window's root controller is rotated
 * last. Setting a value that is already current posts nothing, so repeated resizes within the same
 * aspect stay silent.
 */
#include "platform/uikit/orientation.h"

#include "platform/foundation/notification_center.h"
#include "platform/uikit/window.h"

namespace ui {

namespace {

DeviceOrientation gDevice = DeviceOrientation::Portrait;
InterfaceOrientation gStatusBar = InterfaceOrientation::Portrait;

}  // namespace

DeviceOrientation deviceOrientation() { return gDevice; }

void setDeviceOrientation(DeviceOrientation orientation) {
    if (orientation == gDevice) return;
    // Stored before posting, so an observer that asks deviceOrientation() gets the new value.
    gDevice = orientation;
    ns::NotificationCenter::defaultCenter()->post(DeviceOrientationDidChangeNotification, nullptr, {});
}

InterfaceOrientation statusBarOrientation() { return gStatusBar; }

void setStatusBarOrientation(InterfaceOrientation orientation) {
    if (orientation == gStatusBar) return;
    const auto& center = ns::NotificationCenter::defaultCenter();
    ns::Dictionary will;
    will[ApplicationStatusBarOrientationUserInfoKey] = ns::Value(static_cast<long long>(orientation));
    center->post(ApplicationWillChangeStatusBarOrientationNotification, nullptr, will);
    const InterfaceOrientation old = gStatusBar;
    // Changed between the two posts: will-change observers still read the old value and find the
    // new one in the user info, while did-change observers see the reverse.
    gStatusBar = orientation;
    ns::Dictionary did;
    did[ApplicationStatusBarOrientationUserInfoKey] = ns::Value(static_cast<long long>(old));
    center->post(ApplicationDidChangeStatusBarOrientationNotification, nullptr, did);
}

InterfaceOrientation interfaceOrientationForSize(cg::Size size) {
    // A square such as 400 by 400 counts as portrait.
    return size.height >= size.width ? InterfaceOrientation::Portrait : InterfaceOrientation::LandscapeRight;
}

void updateOrientationsForWindowSize(cg::Size size) {
    const InterfaceOrientation o = interfaceOrientationForSize(size);
    setDeviceOrientation(o == InterfaceOrientation::Portrait ? DeviceOrientation::Portrait
                                                             : DeviceOrientation::LandscapeLeft);
    setStatusBarOrientation(o);
}

void updateOrientationsForWindow(const std::shared_ptr<Window>& window, double duration) {
    if (!window) return;
    const InterfaceOrientation before = gStatusBar;
    updateOrientationsForWindowSize(window->frame().size);
    if (gStatusBar == before) return;
    if (auto root = std::dynamic_pointer_cast<ViewController>(window->rootViewController()))
        root->rotateToInterfaceOrientation(gStatusBar, duration);
}

void resetOrientationsForTesting() {
    gDevice = DeviceOrientation::Portrait;
    gStatusBar = InterfaceOrientation::Portrait;
}

}  // namespace ui
