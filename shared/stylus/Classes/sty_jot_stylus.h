#pragma once
// The one Jot stylus (brand 3). Its pressure comes from the kit's touches with idle and full levels the user
// can set: each update reports the previous update's kit pressure, except the first after a reset to idle,
// which reports its own. It remembers which touches the kit reported as the stylus's, for palm rejection.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "shared/stylus/Classes/jot_kit.h"
#include "shared/stylus/Classes/sty_low_pass_filter.h"
#include "shared/stylus/Classes/sty_stylus.h"

class STYJotStylus : public STYStylus {
public:
    // The kit's pressure that counts as full.
    static constexpr float kKitFullPressure = 2047.0f;

    // The model name of the kit's model number, and the suffix naming a writing style.
    static std::string modelName(unsigned model);
    static std::string writingStyleSuffix(unsigned style);

    explicit STYJotStylus(const std::shared_ptr<JotStylusManager>& kit);

    // Nothing: the model name, with the writing style's suffix when the user chose a style.
    void setName(const std::optional<std::string>& name);
    void setBatteryLevel(int level) { setBatteryLevelIfChanged(level); }

    bool isConnectedOrPairing() const override { return true; }
    void start() override;
    void stop() override;
    // The Jot is the one stylus whose levels the user can change.
    void changeIdlePressure(float level) override { setIdlePressure(level); }
    void changeMaxPressure(float level) override { setMaxPressure(level); }
    cg::Point locationInView(const ui::TouchPtr& touch, const ui::View* view) const override;
    float getFilteredPressureWithTimestamp(cg::Point point, double timestamp, float maxStrokeSize, bool isNewStroke,
                                           bool useFilter) override;
    ui::TouchPtr getPalmRejectionStylusTouch(const ui::TouchSet& touches) override;

    void updatePressure(const JotTouchSet& touches);
    // Back to the kit's pressure for no stylus, which the next update replaces with its own.
    void resetPressureToIdle(unsigned unconnectedPressure);
    void addStylusTouches(const JotTouchSet& touches);
    void removeStylusTouches(const JotTouchSet& touches);
    void clearStylusTouches() { palmRejectionStylusTouches_.clear(); }
    std::size_t stylusTouchCount() const { return palmRejectionStylusTouches_.size(); }

    bool isIdlePressure() const { return isIdlePressure_; }
    void setIsIdlePressure(bool idle) { isIdlePressure_ = idle; }
    float filteredPressure() const { return filteredPressure_; }
    double timeStamp() const { return timeStamp_; }
    const STYLowPassFilter& lowPassFilter() const { return *lowPassFilter_; }

private:
    std::weak_ptr<JotStylusManager> kit_;
    std::unique_ptr<STYLowPassFilter> lowPassFilter_;
    std::uint32_t previousJotPressure_ = 0;
    float filteredPressure_ = 0;
    double timeStamp_ = 0.0;
    // By the touches' own identifiers: a touch that ends never lends its place to a newer one.
    std::set<std::uint64_t> palmRejectionStylusTouches_;
    bool isIdlePressure_ = true;
};

using STYJotStylusPtr = std::shared_ptr<STYJotStylus>;
