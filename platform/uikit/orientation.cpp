#include "platform/uikit/orientation.h"

#include "platform/foundation/notification_center.h"

namespace ui {

namespace {

DeviceOrientation gDevice = DeviceOrientation::Portrait;
InterfaceOrientation gStatusBar = InterfaceOrientation::Portrait;

}  // namespace

DeviceOrientation deviceOrientation() { return gDevice; }

void setDeviceOrientation(DeviceOrientation orientation) {
    if (orientation == gDevice) return;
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
    gStatusBar = orientation;
    ns::Dictionary did;
    did[ApplicationStatusBarOrientationUserInfoKey] = ns::Value(static_cast<long long>(old));
    center->post(ApplicationDidChangeStatusBarOrientationNotification, nullptr, did);
}

InterfaceOrientation interfaceOrientationForSize(cg::Size size) {
    return size.height >= size.width ? InterfaceOrientation::Portrait : InterfaceOrientation::LandscapeRight;
}

void updateOrientationsForWindowSize(cg::Size size) {
    const InterfaceOrientation o = interfaceOrientationForSize(size);
    setDeviceOrientation(o == InterfaceOrientation::Portrait ? DeviceOrientation::Portrait
                                                             : DeviceOrientation::LandscapeLeft);
    setStatusBarOrientation(o);
}

void resetOrientationsForTesting() {
    gDevice = DeviceOrientation::Portrait;
    gStatusBar = InterfaceOrientation::Portrait;
}

}  // namespace ui
