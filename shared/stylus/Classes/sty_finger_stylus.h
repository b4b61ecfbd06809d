#pragma once
// The finger, brand 0. A finger gives no pressure, so the pressure comes from its speed: with velocity type 1
// a faster stroke draws heavier, with type 2 lighter, and with type 0 speed is ignored (always 1.0). The
// stylus is active and connected (state 4) from its creation on.

#include <memory>

#include "shared/stylus/Classes/sty_low_pass_filter.h"
#include "shared/stylus/Classes/sty_stylus.h"

class STYFingerStylus : public STYStylus {
public:
    STYFingerStylus();

    // Stores the result into pressure and rawPressure, except when it is not a number: the first sample
    // of a stroke, a sample under 1 ms after it before any pressure was computed, and the first standstill
    // after movement give none.
    float getFilteredPressureWithTimestamp(cg::Point point, double timestamp, float maxStrokeSize, bool isNewStroke,
                                           bool useFilter) override;
    // Forgets the previous stroke.
    void beginStroke(cg::Point point);
    // The pressure for a speed in points per millisecond; deltaT in milliseconds.
    float mapVelocity(float velocity, float deltaT, bool isFirstSample, bool applyFilter);

    int velocityType() const { return velocityType_; }
    void setVelocityType(int type) { velocityType_ = type; }
    float velocityFilterLevel() const { return velocityFilterLevel_; }
    void setVelocityFilterLevel(float level) { velocityFilterLevel_ = level; }
    float minVelocity() const { return minVelocity_; }
    void setMinVelocity(float velocity) { minVelocity_ = velocity; }
    float maxVelocity() const { return maxVelocity_; }
    void setMaxVelocity(float velocity) { maxVelocity_ = velocity; }
    cg::Point touchPoint() const { return touchPoint_; }
    // Milliseconds of the media clock; not a number at a stroke start.
    double timeStamp() const { return timeStamp_; }
    float velocity() const { return velocity_; }
    void setVelocity(float velocity) { velocity_ = velocity; }
    float canonicalVelocity() const { return canonicalVelocity_; }
    bool isFirstFilteredSample() const { return isFirstFilteredSample_; }
    STYLowPassFilter& lowPassFilter() { return *lowPassFilter_; }

private:
    int velocityType_ = 0;
    float velocityFilterLevel_ = 0.6f;
    float minVelocity_ = 0.1f;
    float maxVelocity_ = 2.2f;
    cg::Point touchPoint_;
    double timeStamp_ = 0.0;
    float velocity_ = 0;
    float canonicalVelocity_ = 0;
    bool isFirstFilteredSample_ = false;
    std::unique_ptr<STYLowPassFilter> lowPassFilter_;
};
