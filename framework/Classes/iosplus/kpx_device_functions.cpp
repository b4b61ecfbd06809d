#include "framework/Classes/iosplus/kpx_device_functions.h"

#include <atomic>

namespace kpx {

namespace {
// The desktop window is a tablet.
std::atomic<UIUserInterfaceIdiom> deviceIdiom{UIUserInterfaceIdiom::Pad};
constexpr float kScreenScale = 1.0f;
}  // namespace

UIUserInterfaceIdiom UIDeviceUserInterfaceIdiom() { return deviceIdiom.load(); }

void UIDeviceSetUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { deviceIdiom.store(idiom); }

bool UIDeviceCurrentDeviceIsPhone() { return UIDeviceUserInterfaceIdiom() == UIUserInterfaceIdiom::Phone; }

// The 3.5-inch phones; a phone's longer screen side of 480 points.
bool UIDeviceCurrentDeviceIsShortPhone() { return false; }

bool UIDeviceCurrentDeviceIsPad() { return UIDeviceUserInterfaceIdiom() == UIUserInterfaceIdiom::Pad; }

bool UIDeviceIsPortraitOrientation() { return true; }

float UIScreenMainScreenScale() { return kScreenScale; }

bool UIScreenMainScreenHasRetinaDisplay() { return UIScreenMainScreenScale() == 2.0f; }

bool CurrentOSVersionIs5_0OrLater() { return true; }

bool CurrentOSVersionIs6_0OrLater() { return true; }

bool CurrentOSVersionIs7_0OrLater() { return true; }

}  // namespace kpx
