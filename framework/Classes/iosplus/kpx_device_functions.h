#pragma once
// Questions about the device and the operating system, answered for the desktop the application runs
// on: a tablet whose orientation and screen scale are the user-interface layer's (the host derives them
// from its window), on a system that offers everything the newest phone platform the application knows of
// would.

namespace kpx {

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
