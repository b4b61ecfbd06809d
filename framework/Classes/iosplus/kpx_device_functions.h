#pragma once
// Questions about the device and the operating system, answered for the desktop the application runs
// on: one window the size of a tablet screen, upright, at one pixel per point, on a system that offers
// everything the newest phone platform the application knows of would.

namespace kpx {

// The kind of device the layout and the image sizes are chosen for. A setting, so that tests can
// try the phone's sizes; the desktop is a tablet.
enum class UIUserInterfaceIdiom { Phone = 0, Pad = 1 };
UIUserInterfaceIdiom UIDeviceUserInterfaceIdiom();
void UIDeviceSetUserInterfaceIdiom(UIUserInterfaceIdiom idiom);

bool UIDeviceCurrentDeviceIsPhone();
bool UIDeviceCurrentDeviceIsShortPhone();
bool UIDeviceCurrentDeviceIsPad();
bool UIDeviceIsPortraitOrientation();
float UIScreenMainScreenScale();
bool UIScreenMainScreenHasRetinaDisplay();
bool CurrentOSVersionIs5_0OrLater();
bool CurrentOSVersionIs6_0OrLater();
bool CurrentOSVersionIs7_0OrLater();

}  // namespace kpx
