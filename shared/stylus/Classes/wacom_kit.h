#pragma once
// Wacom's Bluetooth pressure stylus kit, as the Wacom adapter uses it. The kit itself is not part of the
// stylus layer: a build installs one with setWacomKit(); without one, WacomManager::getManager answers
// nothing and the adapter behaves as if the kit were absent. Every call and callback happens on the main
// thread.
//
// The kit observes the two notifications the adapter posts on the default centre when the application goes
// to the background and comes back, and puts its connections to sleep and wakes them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/uikit/touch.h"

namespace ui {
class View;
}

inline constexpr const char* kWacomEnteredBackgroundNotification = "kAlarmServiceEnteredBackgroundNotification";
inline constexpr const char* kWacomEnteredForegroundNotification = "kAlarmServiceEnteredForegroundNotification";

class WacomDevice : public ns::Object {
public:
    virtual std::optional<std::string> getName() const = 0;
    // Nothing when the device has no identifier.
    virtual std::optional<std::string> getUUIDAsNSString() const = 0;
    // Bounds of the event pressure, in the device's own units.
    virtual int getMinimumPressure() const = 0;
    virtual int getMaximumPressure() const = 0;
};

using WacomDevicePtr = std::shared_ptr<WacomDevice>;

enum WacomStylusEventType : int {
    WacomStylusEventTypePressure = 0,
    WacomStylusEventTypeButtonDown = 1,
    WacomStylusEventTypeButtonUp = 2,
    WacomStylusEventTypeBatteryLevel = 3,
};

struct WacomStylusEvent {
    int type = WacomStylusEventTypePressure;
    float pressure = 0;
    unsigned button = 0;
    unsigned batteryLevel = 0;

    int getType() const { return type; }
    float getPressure() const { return pressure; }
    unsigned getButton() const { return button; }
    unsigned getBatteryLevel() const { return batteryLevel; }
};

// What a registered object hears of discovery and connection; each callback is optional.
class WacomDiscoveryCallback {
public:
    virtual ~WacomDiscoveryCallback() = default;
    virtual void deviceDiscovered(const WacomDevicePtr&) {}
    virtual void deviceConnected(const WacomDevicePtr&) {}
    virtual void deviceDisconnected(const WacomDevicePtr&) {}
    virtual void discoveryStatePoweredOff() {}
};

// What a registered object hears of the connected device's pen.
class WacomStylusEventCallback {
public:
    virtual ~WacomStylusEventCallback() = default;
    virtual void stylusEvent(const WacomStylusEvent& event) = 0;
};

// The kit's palm rejection: it follows the drawing view's touches and singles out the stylus's.
class TrackedTouches {
public:
    virtual ~TrackedTouches() = default;
    // How long the tracker waits at a new touch for the stylus's pressure before it judges the touch.
    virtual void setPressureTimeOffset(int microseconds) = 0;
    virtual bool touchRejectionEnabled() const = 0;
    virtual void setTouchRejectionEnabled(bool enabled) = 0;
    virtual void addTouches(const ui::TouchSet& touches, const ui::TouchSet& knownTouches,
                            const std::shared_ptr<ui::View>& view) = 0;
    virtual void moveTouches(const ui::TouchSet& touches, const ui::TouchSet& knownTouches,
                             const std::shared_ptr<ui::View>& view) = 0;
    virtual void removeTouches(const ui::TouchSet& touches, const ui::TouchSet& knownTouches,
                               const std::shared_ptr<ui::View>& view) = 0;
    // With rejection on, at most the touch taken for the stylus; with it off, every tracked touch.
    virtual ui::TouchSet getTouches() const = 0;
};

class WacomManager {
public:
    virtual ~WacomManager() = default;
    // The kit's single manager; nothing when no kit is installed.
    static std::shared_ptr<WacomManager> getManager();

    virtual void startDeviceDiscovery() = 0;
    virtual void stopDeviceDiscovery() = 0;
    // The devices connected now.
    virtual std::vector<WacomDevicePtr> getDevices() const = 0;
    virtual WacomDevicePtr getSelectedDevice() const = 0;
    virtual void selectDevice(const WacomDevicePtr& device) = 0;
    virtual void deselectDevice(const WacomDevicePtr& device) = 0;
    // A registered object receives whichever of the two callback protocols it implements; it is held weakly.
    virtual void registerForNotifications(const ns::ObjectPtr& object) = 0;
    virtual void deregisterForNotifications(const ns::ObjectPtr& object) = 0;
    // The same tracker for the life of the process.
    virtual std::shared_ptr<TrackedTouches> currentlyTrackedTouches() const = 0;
};

using WacomKit = std::function<std::shared_ptr<WacomManager>()>;
// Installs the kit (an empty function removes it).
void setWacomKit(WacomKit kit);
