#pragma once
// The device's orientation and the status bar's (interface) orientation. On the desktop nothing senses a
// device: tests set both, and the host derives them from its window's aspect (portrait when taller than
// wide). Every change posts the platform's notifications on the default centre.

#include "platform/graphics/geometry.h"
#include "platform/uikit/view_controller.h"

namespace ui {

enum class DeviceOrientation { Unknown = 0, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

inline constexpr const char* DeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";
inline constexpr const char* ApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
inline constexpr const char* ApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
// User info of the status-bar notifications: the new orientation (will) or the old one (did), as an integer.
inline constexpr const char* ApplicationStatusBarOrientationUserInfoKey = "UIApplicationStatusBarOrientationUserInfoKey";

DeviceOrientation deviceOrientation();
// Posts the device notification when the orientation changes.
void setDeviceOrientation(DeviceOrientation orientation);

InterfaceOrientation statusBarOrientation();
// Posts will-change and did-change when the orientation changes.
void setStatusBarOrientation(InterfaceOrientation orientation);

// The orientations a window of this size stands for: portrait when taller than wide, else landscape (the
// device turned left, so the interface is landscape-right, as on the platform).
InterfaceOrientation interfaceOrientationForSize(cg::Size size);
// Sets both orientations from a window size (for hosts).
void updateOrientationsForWindowSize(cg::Size size);

class Window;
// What a host does when a window that stands for its screen appears or changes size: both orientations
// follow the window's aspect and, when the interface orientation changed, the window's root controller
// turns to it (with its rotation callbacks, if it allows the orientation).
void updateOrientationsForWindow(const std::shared_ptr<Window>& window, double duration = 0);

// Back to portrait without notifications (tests).
void resetOrientationsForTesting();

}  // namespace ui
