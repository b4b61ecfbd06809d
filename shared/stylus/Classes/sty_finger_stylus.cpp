#include "shared/stylus/Classes/sty_finger_stylus.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr float kNoPressure = std::numeric_limits<float>::quiet_NaN();
constexpr double kNoTime = std::numeric_limits<double>::quiet_NaN();
// A sample this soon after the stroke's first carries no usable speed.
constexpr float kShortestFirstStep = 1.0f;
// The lightest pressure speed maps to, so a stroke never vanishes.
constexpr float kPressureFloor = 0.05f;
constexpr float kPressureSpan = 0.95f;
}  // namespace

STYFingerStylus::STYFingerStylus() : lowPassFilter_(std::make_unique<STYLowPassFilter>()) {
    setBrand(STYStylusBrandFinger);
    setName("Finger");
    setIsPressureStylus(false);
    setRawPressure(1.0f);
    setPressure(1.0f);
    setIdlePressure(0.0f);
    setMaxPressure(1.0f);
    changeIsApplyingPressure(false);
    changeStylusButtonPressed(1, false);
    changeStylusButtonPressed(2, false);
    changeStylusState(STYStylusStateConnectedActive);
}

void STYFingerStylus::beginStroke(cg::Point) {
    timeStamp_ = kNoTime;
    velocity_ = kNoPressure;
    isFirstFilteredSample_ = true;
    lowPassFilter_->setRC(velocityFilterLevel_);
}

float STYFingerStylus::getFilteredPressureWithTimestamp(cg::Point point, double timestamp, float, bool isNewStroke,
                                                        bool useFilter) {
    if (velocityType_ == 0) {
        setPressure(1.0f);
        setRawPressure(1.0f);
        return 1.0f;
    }
    if (isNewStroke) beginStroke(point);

    const double now = timestamp * 1000.0;
    if (std::isnan(timeStamp_)) {
        touchPoint_ = point;
        timeStamp_ = now;
        return kNoPressure;
    }
    const float deltaT = static_cast<float>(now - timeStamp_);
    if (isFirstFilteredSample_ && deltaT < kShortestFirstStep) return kNoPressure;
    // A sample no later than the previous one has no speed; dividing by its zero step would pin the rest of
    // the stroke at one end of the range. It is skipped, and the next sample measures over both steps.
    if (!(deltaT > 0.0f)) return kNoPressure;

    const float dx = static_cast<float>(point.x) - static_cast<float>(touchPoint_.x);
    const float dy = static_cast<float>(point.y) - static_cast<float>(touchPoint_.y);
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance == 0.0f && velocity_ > 0.0f) {
        // The first standstill after movement is dropped; later ones go on at speed 0.
        velocity_ = 0.0f;
        return kNoPressure;
    }

    float speed = distance / deltaT;
    if (isFirstFilteredSample_) {
        // A stroke's first movement is mostly the finger settling: slow starts count for little.
        double x = (static_cast<double>(speed) - 0.5) * 0.5;
        x = std::isnan(x) ? 1.0 : std::clamp(x, 0.0, 1.0);
        const float power = static_cast<float>(std::pow(x, 2.2));
        speed = static_cast<float>(speed * (power * 0.95 + 0.05));
    }
    velocity_ = speed;
    touchPoint_ = point;
    timeStamp_ = now;

    const float result = mapVelocity(speed, deltaT, isFirstFilteredSample_, useFilter);
    isFirstFilteredSample_ = false;
    setPressure(result);
    setRawPressure(result);
    return result;
}

float STYFingerStylus::mapVelocity(float velocity, float deltaT, bool isFirstSample, bool applyFilter) {
    float c = (velocity - minVelocity_) / (maxVelocity_ - minVelocity_);
    if (!isFirstSample) c = (canonicalVelocity_ + c) * 0.5f;
    canonicalVelocity_ = c;
    if (!(c > 0.0f)) c = 0.0f;
    if (c > 1.0f) c = 1.0f;
    if (velocityType_ == 2) c = 1.0f - c;

    float pressure = static_cast<float>(static_cast<double>(c) * static_cast<double>(kPressureSpan) +
                                        static_cast<double>(kPressureFloor));
    if (applyFilter) pressure = lowPassFilter_->applyFilter(pressure, std::min(deltaT / 20.0f, 1.0f), isFirstSample);
    return pressure;
}
