/*
 * Answers questions about device, screen and system version. The idiom and the version come from
 * two process-wide atomics that setters can change at run time, while screen size, scale and
 * orientation are asked of the platform on each call. The phone, pad and version checks all derive
 * from those atomics, so a changed setting shows in the next call.
 */
#include "framework/Classes/iosplus/kpx_device_functions.h"

#include <algorithm>
#include <atomic>

#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"

namespace kpx {

namespace {
std::atomic<int> deviceIdiom{kUserInterfaceIdiomPad};
}  // namespace

int UIDeviceUserInterfaceIdiom() { return deviceIdiom.load(); }

void UIDeviceSetUserInterfaceIdiom(int idiom) { deviceIdiom.store(idiom); }

bool UIDeviceCurrentDeviceIsPhone() { return UIDeviceUserInterfaceIdiom() == kUserInterfaceIdiomPhone; }

// The 3.5-inch phones: a phone whose main screen's longer side is 480 points.
bool UIDeviceCurrentDeviceIsShortPhone() {
    if (!UIDeviceCurrentDeviceIsPhone()) return false;
    const auto screen = ui::Screen::mainScreen();
    // Without a main screen the answer is no; the scale function below falls back to 1 in the same
    // situation.
    if (!screen) return false;
    cg::Rect bounds = screen->bounds();
    // Taking the longer side makes the answer independent of rotation: 320 x 480 and 480 x 320
    // both match.
    return std::max(bounds.size.width, bounds.size.height) == 480;
}

bool UIDeviceCurrentDeviceIsPad() { return UIDeviceUserInterfaceIdiom() == kUserInterfaceIdiomPad; }

bool UIDeviceIsPortraitOrientation() {
    ui::InterfaceOrientation o = ui::statusBarOrientation();
    return o == ui::InterfaceOrientation::Portrait || o == ui::InterfaceOrientation::PortraitUpsideDown;
}

float UIScreenMainScreenScale() {
    const auto screen = ui::Screen::mainScreen();
    return screen ? static_cast<float>(screen->scale()) : 1.0f;
}

// Only a scale of exactly 2 counts, so a scale of 3 answers false.
bool UIScreenMainScreenHasRetinaDisplay() { return UIScreenMainScreenScale() == 2.0f; }

namespace {
// 0: the newest system, which offers everything.
std::atomic<int> osMajorOverride{0};
bool osIsAtLeast(int major) {
    // Loaded once so that both comparisons see the same value even if another thread changes it.
    // With 6 forced, the checks for 5 and 6 pass and 7 fails.
    const int forced = osMajorOverride.load();
    return forced == 0 || forced >= major;
}
}  // namespace

bool CurrentOSVersionIs5_0OrLater() { return osIsAtLeast(5); }

bool CurrentOSVersionIs6_0OrLater() { return osIsAtLeast(6); }

bool CurrentOSVersionIs7_0OrLater() { return osIsAtLeast(7); }

// Negative numbers are stored as 0 and so also mean the newest system.
void SetCurrentOSMajorVersionForTesting(int major) { osMajorOverride.store(major < 0 ? 0 : major); }

}  // namespace kpx
