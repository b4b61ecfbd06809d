#pragma once
// Adonit's Jot stylus kit, as the Jot adapter uses it. The kit itself is not part of the stylus layer and no
// Jot stylus reaches this desktop: a build that has a kit installs it with setJotKit(); without one,
// JotStylusManager::sharedInstance answers nothing and the adapter behaves as if the kit were absent.
//
// The kit serves one stylus at a time. It reports connection, pairing, battery and buttons as notifications
// on the default centre (names below, any sender), and stylus touches and tip changes to its palm-rejection
// delegate. Pressures are in the kit's units, 0 to 2047. Every call and callback happens on the main thread.

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"
#include "platform/uikit/touch.h"

namespace ui {
class View;
}

inline constexpr const char* kJotConnectionStatusNotification = "jotStylusManagerDidChangeConnectionStatus";
inline constexpr const char* kJotPairNotification = "jotStylusManagerDidPairWithStylus";
inline constexpr const char* kJotBatteryLevelNotification = "jotStylusManagerDidChangeBatteryLevel";
inline constexpr const char* kJotButton1DownNotification = "jotStylusButton1Down";
inline constexpr const char* kJotButton1UpNotification = "jotStylusButton1Up";
inline constexpr const char* kJotButton2DownNotification = "jotStylusButton2Down";
inline constexpr const char* kJotButton2UpNotification = "jotStylusButton2Up";

enum JotConnectionStatus : unsigned {
    JotConnectionStatusOff = 0,
    JotConnectionStatusScanning = 1,
    JotConnectionStatusPairing = 2,
    JotConnectionStatusConnected = 3,
    JotConnectionStatusDisconnected = 4,
};

// The kit's record of a touch it follows: the stylus pressure it gives the touch and the position it keeps.
class JotTouch : public ns::Object {
public:
    // The kit's record of the touch, made on the first request; nothing without a kit.
    static std::shared_ptr<JotTouch> jotTouchFor(const ui::TouchPtr& touch);

    virtual unsigned pressure() const = 0;
    virtual ui::TouchPtr touch() const = 0;
    virtual cg::Point locationInView(const ui::View* view) const = 0;
};

using JotTouchPtr = std::shared_ptr<JotTouch>;
using JotTouchSet = std::vector<JotTouchPtr>;

class JotPalmRejectionDelegate {
public:
    virtual ~JotPalmRejectionDelegate() = default;
    virtual void jotStylusTouchBegan(const JotTouchSet& touches) = 0;
    virtual void jotStylusTouchMoved(const JotTouchSet& touches) = 0;
    virtual void jotStylusTouchEnded(const JotTouchSet& touches) = 0;
    virtual void jotStylusTouchCancelled(const JotTouchSet& touches) = 0;
    // The tip went down, and up.
    virtual void jotSuggestsToDisableGestures() = 0;
    virtual void jotSuggestsToEnableGestures() = 0;
};

class JotStylusManager : public ns::Object {
public:
    // The kit's single manager; nothing when no kit is installed.
    static std::shared_ptr<JotStylusManager> sharedInstance();

    virtual void setEnabled(bool enabled) = 0;
    // Held weakly.
    virtual void setPalmRejectorDelegate(std::weak_ptr<JotPalmRejectionDelegate> delegate) = 0;
    virtual bool rejectMode() const = 0;
    virtual void setRejectMode(bool on) = 0;
    // The pressure reported while no stylus is connected, and a new touch's pressure to start with.
    virtual unsigned unconnectedPressure() const = 0;
    virtual void setUnconnectedPressure(unsigned pressure) = 0;
    virtual void registerView(const std::shared_ptr<ui::View>& view) = 0;
    virtual void unregisterView(const std::shared_ptr<ui::View>& view) = 0;
    virtual unsigned connectionStatus() const = 0;
    virtual unsigned batteryLevel() const = 0;
    virtual unsigned preferredStylusModel() const = 0;
    // The hand position (0 to 5) the kit assumes for palm rejection.
    virtual unsigned writingStyle() const = 0;
    virtual void setWritingStyle(unsigned style) = 0;
    virtual void forgetAndTurnOffStylus() = 0;
    virtual JotTouchPtr jotTouchFor(const ui::TouchPtr& touch) = 0;
};

using JotKit = std::function<std::shared_ptr<JotStylusManager>()>;
// Installs the kit (an empty function removes it).
void setJotKit(JotKit kit);
