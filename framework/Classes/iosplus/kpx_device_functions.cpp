#include "framework/Classes/iosplus/kpx_device_functions.h"

namespace kpx {

namespace {
// The user-interface idioms of the platform: 0 phone, 1 pad. The desktop window is a tablet.
constexpr int kDeviceIdiom = 1;
constexpr float kScreenScale = 1.0f;
}  // namespace

bool UIDeviceCurrentDeviceIsPhone() { return kDeviceIdiom == 0; }

// The 3.5-inch phones; a phone's longer screen side of 480 points.
bool UIDeviceCurrentDeviceIsShortPhone() { return false; }

bool UIDeviceCurrentDeviceIsPad() { return kDeviceIdiom == 1; }

bool UIDeviceIsPortraitOrientation() { return true; }

float UIScreenMainScreenScale() { return kScreenScale; }

bool UIScreenMainScreenHasRetinaDisplay() { return UIScreenMainScreenScale() == 2.0f; }

bool CurrentOSVersionIs5_0OrLater() { return true; }

bool CurrentOSVersionIs6_0OrLater() { return true; }

bool CurrentOSVersionIs7_0OrLater() { return true; }

}  // namespace kpx
