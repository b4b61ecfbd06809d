#pragma once
// One Wacom pressure stylus (brand 2). While connected it stands for the kit's selected device and hears
// the device's stylus events: pressure (reported one event late, while the tip follows the current event),
// buttons and battery. It hands the drawing view's touches to the kit's tracker, which picks the stylus's
// touch among palm touches.

#include <memory>
#include <optional>
#include <string>

#include "shared/stylus/Classes/sty_low_pass_filter.h"
#include "shared/stylus/Classes/sty_stylus.h"
#include "shared/stylus/Classes/wacom_kit.h"

class STYWacomStylus : public STYStylus, public WacomStylusEventCallback {
public:
    static constexpr const char* kDefaultName = "Wacom Intuos Creative Stylus";

    STYWacomStylus(const WacomDevicePtr& device, bool isConnected);

    void setName(const std::optional<std::string>& name) { setNameOrDefault(name, kDefaultName); }
    void setBatteryLevel(int level) { setBatteryLevelIfChanged(level); }

    // The kit's selected device while connected; the device it was made with otherwise.
    WacomDevicePtr pen() const;
    void setPen(const WacomDevicePtr& pen) { pen_ = pen; }
    bool isConnected() const { return isConnected_; }
    void setIsConnected(bool connected) { isConnected_ = connected; }
    const std::string& uuidString() const { return uuidString_; }
    float filteredPressure() const { return filteredPressure_; }
    // Milliseconds at the previous pressure request, through single precision; 0 before the first.
    double timeStamp() const { return timeStamp_; }

    std::string UUID() const override;
    std::optional<int> RSSI() const override { return -1; }
    bool isInRange() const override { return true; }
    bool canConnect() const override { return true; }
    bool isConnectedOrPairing() const override { return isConnected_; }
    // A finger drawing while this stylus is active draws at the idle level.
    float pressureForFinger() const override { return idlePressure(); }
    void start() override;
    void stop() override;
    float getFilteredPressureWithTimestamp(cg::Point point, double timestamp, float maxStrokeSize, bool isNewStroke,
                                           bool useFilter) override;
    ui::TouchPtr getPalmRejectionStylusTouch(const ui::TouchSet& touches) override;
    void touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMovedWithEvent(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEndedOrCancelledWithEvent(const ui::TouchSet& touches, const ui::Event* event) override;

    // --- WacomStylusEventCallback ----------------------------------------------------------------------
    void stylusEvent(const WacomStylusEvent& event) override;

private:
    void pressureEvent(float eventPressure);

    int previousWacomPressure_ = 0;
    bool isConnected_ = false;
    WacomDevicePtr pen_;
    float filteredPressure_ = 0;
    std::unique_ptr<STYLowPassFilter> lowPassFilter_;
    mutable std::string uuidString_;
    double timeStamp_ = 0.0;
};

using STYWacomStylusPtr = std::shared_ptr<STYWacomStylus>;
