#pragma once
// Whatever draws on the screen, as the rest of Dorvo sees it: the finger or a pressure stylus of one of the
// brands. Each kind overrides what its kit supplies; the base gives every operation a neutral answer so the
// finger and the brand styli are handled alike.
//
// Connection state, buttons and tip change only through the three change operations, which announce the
// change to key-value observers first and then tell the delegate. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"
#include "platform/uikit/touch.h"
#include "shared/stylus/Classes/sty_stylus_delegate.h"

namespace ui {
class View;
}

// Brand numbers.
enum STYStylusBrand : int {
    STYStylusBrandFinger = 0,
    STYStylusBrandPogo = 1,
    STYStylusBrandWacom = 2,
    STYStylusBrandJot = 3,
};

// Connection states (the manager's pressureStylusState uses the same values).
enum STYStylusState : int {
    STYStylusStateDisconnected = 0,
    STYStylusStatePairing = 1,
    STYStylusStateConnecting = 2,
    STYStylusStateConnectedStopped = 3,
    STYStylusStateConnectedActive = 4,
};

class STYStylus : public ns::Object {
public:
    STYStylus();
    ~STYStylus() override = default;

    int brand() const { return brand_; }
    void setBrand(int brand);
    virtual std::string name() const { return name_; }
    void setName(std::string name);
    bool isPressureStylus() const { return isPressureStylus_; }
    void setIsPressureStylus(bool value) { isPressureStylus_ = value; }

    float idlePressure() const { return idlePressure_; }
    void setIdlePressure(float level);
    float maxPressure() const { return maxPressure_; }
    void setMaxPressure(float level);
    float rawPressure() const { return rawPressure_; }
    void setRawPressure(float value);
    float pressure() const { return pressure_; }
    void setPressure(float value);
    // The pressure a finger draws with while this stylus is active.
    virtual float pressureForFinger() const { return 1.0f; }

    bool isApplyingPressure() const { return isApplyingPressure_; }
    bool isButton1Pressed() const { return isButton1Pressed_; }
    bool isButton2Pressed() const { return isButton2Pressed_; }

    // -1 while unknown.
    virtual int batteryLevel() const { return batteryLevel_; }
    void setBatteryLevel(int level);
    // What the brand adapters do with a name and battery level their kit reports: a missing name becomes
    // the brand's default, and each is stored (and announced) only when it differs from the stored one.
    void setNameOrDefault(const std::optional<std::string>& name, const std::string& defaultName);
    void setBatteryLevelIfChanged(int level);
    int touchTypeChangedCounter() const { return touchTypeChangedCounter_; }
    void setTouchTypeChangedCounter(int counter);
    bool supportsMagicMods() const { return supportsMagicMods_; }
    void setSupportsMagicMods(bool value) { supportsMagicMods_ = value; }
    bool supportsPalmRejection() const { return supportsPalmRejection_; }
    void setSupportsPalmRejection(bool value) { supportsPalmRejection_ = value; }
    // Connection attempts the manager abandoned on time-out since the stylus last became active.
    int connectionCancelCount() const { return connectionCancelCount_; }
    void setConnectionCancelCount(int count) { connectionCancelCount_ = count; }
    // The RC a brand stylus gives its pressure filter when it makes the filter.
    float lowPassFilterLevel() const { return lowPassFilterLevel_; }
    void setLowPassFilterLevel(float level) { lowPassFilterLevel_ = level; }
    int stylusState() const { return stylusState_; }

    std::shared_ptr<STYStylusDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<STYStylusDelegate> delegate) { delegate_ = std::move(delegate); }

    // The physical stylus's stable identifier; empty when it has none (the finger, the Jot kind).
    virtual std::string UUID() const { return {}; }
    // Last received signal strength in dBm; nil or 0 means unknown.
    virtual std::optional<int> RSSI() const { return std::nullopt; }
    // Media-clock time at which the manager may next try to connect; 0.0 until first computed.
    double recheckTimestamp() const { return recheckTimestamp_; }
    void setRecheckTimestamp(double time) { recheckTimestamp_ = time; }

    // --- Operations ------------------------------------------------------------------------------------
    virtual void playCopySequenceOnLED() {}
    virtual void updateIdlePressure() {}
    // The base keeps the levels but sets them again, so observers hear about them.
    virtual void changeIdlePressure(float level);
    virtual void changeMaxPressure(float level);
    // Reads the media clock and asks the timestamp form.
    float getFilteredPressure(cg::Point point, float maxStrokeSize, bool isNewStroke, bool useFilter);
    // The pressure of a stroke sample at `timestamp` (seconds on the media clock). Not a number when the
    // sample yields none; callers skip such samples.
    virtual float getFilteredPressureWithTimestamp(cg::Point point, double timestamp, float maxStrokeSize,
                                                   bool isNewStroke, bool useFilter);
    virtual bool canConnect() const { return true; }
    virtual bool isConnectedOrPairing() const { return false; }
    // In range when the signal is unknown or at least -65 dBm.
    virtual bool isInRange() const;
    // The touch's location in the view; (0, 0) without a touch.
    virtual cg::Point locationInView(const ui::TouchPtr& touch, const ui::View* view) const;
    // The manager calls start when the stylus reaches state 3.
    virtual void start() {}
    virtual void stop() {}
    virtual bool touchIsStylus(const ui::TouchPtr& touch) const { return false; }
    virtual ui::TouchPtr getPalmRejectionStylusTouch(const ui::TouchSet& touches) { return nullptr; }
    virtual void touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event* event) {}
    virtual void touchesMovedWithEvent(const ui::TouchSet& touches, const ui::Event* event) {}
    virtual void touchesEndedOrCancelledWithEvent(const ui::TouchSet& touches, const ui::Event* event) {}

    // The only ways the state, the buttons and the tip change. Each announces the change, even to an
    // equal value, and then tells the delegate (none: nobody is told).
    void changeStylusState(int state);
    // Button 1 changes button 1; any other number changes button 2 and is reported as given.
    void changeStylusButtonPressed(int button, bool pressed);
    void changeIsApplyingPressure(bool pressed);

private:
    int brand_ = STYStylusBrandFinger;
    std::string name_;
    bool isPressureStylus_ = false;
    float idlePressure_ = 0;
    float maxPressure_ = 0;
    float rawPressure_ = 0;
    float pressure_ = 0;
    bool isApplyingPressure_ = false;
    bool isButton1Pressed_ = false;
    bool isButton2Pressed_ = false;
    int batteryLevel_ = -1;
    int touchTypeChangedCounter_ = 0;
    bool supportsMagicMods_ = false;
    bool supportsPalmRejection_ = false;
    int connectionCancelCount_ = 0;
    float lowPassFilterLevel_ = 0.4f;
    int stylusState_ = STYStylusStateDisconnected;
    std::weak_ptr<STYStylusDelegate> delegate_;
    double recheckTimestamp_ = 0.0;
};

using STYStylusPtr = std::shared_ptr<STYStylus>;
