#include "framework/Classes/iosplus/kpx_device_functions.h"

#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"

namespace kpx {

namespace {
// The user-interface idioms of the platform: 0 phone, 1 pad. The desktop window is a tablet.
constexpr int kDeviceIdiom = 1;
}  // namespace

bool UIDeviceCurrentDeviceIsPhone() { return kDeviceIdiom == 0; }

// The 3.5-inch phones; a phone's longer screen side of 480 points.
bool UIDeviceCurrentDeviceIsShortPhone() { return false; }

bool UIDeviceCurrentDeviceIsPad() { return kDeviceIdiom == 1; }

bool UIDeviceIsPortraitOrientation() {
    const auto orientation = ui::statusBarOrientation();
    return orientation == ui::InterfaceOrientation::Portrait || orientation == ui::InterfaceOrientation::PortraitUpsideDown;
}

float UIScreenMainScreenScale() {
    const auto screen = ui::Screen::mainScreen();
    return screen ? static_cast<float>(screen->scale()) : 1.0f;
}

bool UIScreenMainScreenHasRetinaDisplay() { return UIScreenMainScreenScale() == 2.0f; }

bool CurrentOSVersionIs5_0OrLater() { return true; }

bool CurrentOSVersionIs6_0OrLater() { return true; }

bool CurrentOSVersionIs7_0OrLater() { return true; }

}  // namespace kpx
