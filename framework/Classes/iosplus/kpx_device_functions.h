#pragma once
// Questions about the device and the operating system. The desktop the application runs on has no
// interface idiom of its own: it is a pad unless told otherwise (tests choose the phone to exercise the
// phone layouts), on a system that offers everything the newest phone platform the application knows of
// would.

namespace kpx {

// The user-interface idioms of the platform.
inline constexpr int kUserInterfaceIdiomPhone = 0;
inline constexpr int kUserInterfaceIdiomPad = 1;

// The idiom the device reports; the pad until set.
int UIDeviceUserInterfaceIdiom();
void UIDeviceSetUserInterfaceIdiom(int idiom);

bool UIDeviceCurrentDeviceIsPhone();
bool UIDeviceCurrentDeviceIsShortPhone();
bool UIDeviceCurrentDeviceIsPad();
bool UIDeviceIsPortraitOrientation();
float UIScreenMainScreenScale();
bool UIScreenMainScreenHasRetinaDisplay();
bool CurrentOSVersionIs5_0OrLater();
bool CurrentOSVersionIs6_0OrLater();
bool CurrentOSVersionIs7_0OrLater();
// Tests pose as an older system (its major version, e.g. 5 or 6); 0 returns to the newest.
void SetCurrentOSMajorVersionForTesting(int major);

}  // namespace kpx
