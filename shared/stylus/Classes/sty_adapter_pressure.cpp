/*
 * Smooths a pressure by turning the time since the last request into the step its low-pass filter
 * takes.
 */
#include "shared/stylus/Classes/sty_adapter_pressure.h"

#include <algorithm>

namespace {
// Pressure samples closer than this many milliseconds smooth less than a full step.
constexpr float kFilterStepMilliseconds = 20.0f;
}  // namespace

float filterBrandPressure(std::unique_ptr<STYLowPassFilter>& filter, float filterLevel, float base, double now,
                          double& timeStamp, bool isNewStroke, bool useFilter) {
    const double previous = timeStamp;
    // Moved before the filter check, so turning smoothing on later does not count the unsmoothed
    // time as one long step.
    timeStamp = now;
    if (!useFilter) return base;
    if (!filter) {
        filter = std::make_unique<STYLowPassFilter>();
        filter->setRC(filterLevel);
    }
    // 5 ms give a step of 0.25, 30 ms give 1.
    const float deltaT = std::min(static_cast<float>(now - previous) / kFilterStepMilliseconds, 1.0f);
    return filter->applyFilter(base, deltaT, isNewStroke);
}

double singlePrecisionMilliseconds(double seconds) {
    return static_cast<double>(static_cast<float>(seconds * 1000.0));
}
