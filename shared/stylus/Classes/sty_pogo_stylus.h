#pragma once
// One Pogo Connect pen (brand 1). It holds the kit's objects weakly, so a pen the kit forgets is not kept
// alive here. The kit reports pressure up to 0.9, which counts as full pressure.

#include <memory>
#include <optional>
#include <string>

#include "shared/stylus/Classes/pogo_kit.h"
#include "shared/stylus/Classes/sty_low_pass_filter.h"
#include "shared/stylus/Classes/sty_stylus.h"

class STYPogoStylus : public STYStylus {
public:
    static constexpr const char* kDefaultName = "Pogo Connect";
    // A pen at this signal or stronger counts as near; a connected pen reports it.
    static constexpr int kWeakestInRangeSignal = -80;

    STYPogoStylus(const std::shared_ptr<T1Peripheral>& peripheral, const std::shared_ptr<T1PogoPen>& pen,
                  const std::shared_ptr<T1PogoManager>& manager);

    // Nothing stores the default name.
    void setName(const std::optional<std::string>& name) { setNameOrDefault(name, kDefaultName); }
    void setBatteryLevel(int level) { setBatteryLevelIfChanged(level); }

    std::string UUID() const override;
    std::optional<int> RSSI() const override;
    bool isInRange() const override;
    bool canConnect() const override;
    bool isConnectedOrPairing() const override;
    void start() override;
    void stop() override;
    // The pen's pressure clipped at the full level and scaled to 0..1, smoothed when asked. The timestamp
    // is not used: the pen's samples are timed by the media clock when they are asked for.
    float getFilteredPressureWithTimestamp(cg::Point point, double timestamp, float maxStrokeSize, bool isNewStroke,
                                           bool useFilter) override;
    bool touchIsStylus(const ui::TouchPtr& touch) const override;
    // While the tip is down: the first of the touches the kit says the pen made.
    ui::TouchPtr getPalmRejectionStylusTouch(const ui::TouchSet& touches) override;

    std::shared_ptr<T1PogoPen> pen() const { return pen_.lock(); }
    void setPen(const std::shared_ptr<T1PogoPen>& pen) { pen_ = pen; }
    std::shared_ptr<T1Peripheral> peripheral() const { return peripheral_.lock(); }
    void setPeripheral(const std::shared_ptr<T1Peripheral>& peripheral) { peripheral_ = peripheral; }
    float filteredPressure() const { return filteredPressure_; }
    // Milliseconds of the media clock at the previous pressure request; 0 before the first.
    double timeStamp() const { return timeStamp_; }

private:
    std::weak_ptr<T1PogoManager> manager_;
    float filteredPressure_ = 0;
    std::unique_ptr<STYLowPassFilter> lowPassFilter_;
    double timeStamp_ = 0.0;
    std::weak_ptr<T1PogoPen> pen_;
    std::weak_ptr<T1Peripheral> peripheral_;
};

using STYPogoStylusPtr = std::shared_ptr<STYPogoStylus>;
