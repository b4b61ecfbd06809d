#pragma once
// The Pogo Connect pen maker's kit, as the Pogo adapter uses it. The kit itself is not part of Dorvo: a
// build that has it installs it with setPogoKit(); without one, T1PogoManager::pogoManagerWithDelegate
// answers nothing and the adapter behaves as if the kit were absent. Every call and callback happens on the
// main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/object.h"
#include "platform/uikit/touch.h"

namespace ui {
class View;
}

// The system's Bluetooth peripheral under a kit peripheral; its identifier names the pen for good.
class T1ParentPeripheral : public ns::Object {
public:
    virtual std::optional<std::array<std::uint8_t, 16>> UUID() const = 0;
};

// A pen the kit has seen, connected or not.
class T1Peripheral : public ns::Object {
public:
    virtual std::optional<std::string> productName() const = 0;
    virtual int batteryLevel() const = 0;
    virtual bool isConnected() const = 0;
    virtual bool isBeingConnected() const = 0;
    // dBm; nothing while unknown.
    virtual std::optional<int> RSSI() const = 0;
    virtual std::shared_ptr<T1ParentPeripheral> parentPeripheral() const = 0;
};

// A connected pen. Its peripheral is the very object the discovery callbacks handed out.
class T1PogoPen : public ns::Object {
public:
    virtual std::shared_ptr<T1Peripheral> peripheral() const = 0;
};

struct T1PogoEvent {
    float pressure = 0;
    int touchType = 0;
    int previousTouchType = 0;
};

class T1PogoManager;

class T1PogoDelegate {
public:
    virtual ~T1PogoDelegate() = default;
    virtual void pogoManagerWillConnectPen(T1PogoManager&, const std::shared_ptr<T1PogoPen>&) {}
    virtual void pogoManagerDidConnectPen(T1PogoManager&, const std::shared_ptr<T1PogoPen>&) {}
    virtual void pogoManagerDidUpdatePen(T1PogoManager&, const std::shared_ptr<T1PogoPen>&) {}
    virtual void pogoManagerDidDisconnectPen(T1PogoManager&, const std::shared_ptr<T1PogoPen>&) {}
    virtual void pogoManagerDidDiscoverPeripheral(T1PogoManager&, const std::shared_ptr<T1Peripheral>&) {}
    virtual void pogoManagerDidUpdatePeripheral(T1PogoManager&, const std::shared_ptr<T1Peripheral>&) {}
    virtual void pogoManagerDidDetectButtonDownForPen(T1PogoManager&, const T1PogoEvent&,
                                                      const std::shared_ptr<T1PogoPen>&) {}
    virtual void pogoManagerDidDetectButtonUpForPen(T1PogoManager&, const T1PogoEvent&,
                                                    const std::shared_ptr<T1PogoPen>&) {}
    virtual void pogoManagerDidChangePressureForPen(T1PogoManager&, const T1PogoEvent&,
                                                    const std::shared_ptr<T1PogoPen>&) {}
    virtual void pogoManagerDidDetectTipDownForPen(T1PogoManager&, const T1PogoEvent&,
                                                   const std::shared_ptr<T1PogoPen>&) {}
    virtual void pogoManagerDidDetectTipUpForPen(T1PogoManager&, const T1PogoEvent&,
                                                 const std::shared_ptr<T1PogoPen>&) {}
    virtual void pogoManagerDidChangeTouchTypeForPen(T1PogoManager&, const T1PogoEvent&,
                                                     const std::shared_ptr<T1PogoPen>&) {}
    virtual void pogoManagerDidSuggestDisablingGesturesForRegisteredViews(T1PogoManager&) {}
    virtual void pogoManagerDidSuggestEnablingGesturesForRegisteredViews(T1PogoManager&) {}
    virtual void pogoManagerDidChangeDebugString(T1PogoManager&, const std::string&) {}
};

class T1PogoManager : public ns::Object {
public:
    // The kit's manager for a delegate it holds weakly; nothing when no kit is installed.
    static std::shared_ptr<T1PogoManager> pogoManagerWithDelegate(std::weak_ptr<T1PogoDelegate> delegate);

    virtual void setEnablePenInputOverNetworkIfIncompatiblePad(bool enable) = 0;
    virtual void registerView(const std::shared_ptr<ui::View>& view) = 0;
    virtual void deregisterView(const std::shared_ptr<ui::View>& view) = 0;
    virtual void connectPeripheral(const std::shared_ptr<T1Peripheral>& peripheral) = 0;
    virtual void disconnectPeripheral(const std::shared_ptr<T1Peripheral>& peripheral) = 0;
    virtual void setEnableAutoconnectForPeripheral(bool enable, const std::shared_ptr<T1Peripheral>& peripheral) = 0;
    virtual void setPressureResponseForPen(int response, const std::shared_ptr<T1PogoPen>& pen) = 0;
    virtual bool touchIsPen(const ui::TouchPtr& touch) const = 0;
};

using T1PogoKit = std::function<std::shared_ptr<T1PogoManager>(std::weak_ptr<T1PogoDelegate>)>;
// Installs the kit (an empty function removes it).
void setPogoKit(T1PogoKit kit);
