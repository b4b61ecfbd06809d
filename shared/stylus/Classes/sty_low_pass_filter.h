#pragma once
// First-order smoothing of a stylus's pressure. Callers pass deltaT as the milliseconds since the previous
// sample divided by 20, capped at 1, so with RC 0.4 a sample 20 ms or more after the last moves the output
// 1 / 1.4 of the way to the new input.

class STYLowPassFilter {
public:
    // The first sample passes unchanged. With RC + deltaT at 0 the blend is undefined and the previous
    // output is kept, so the result stays a finite number.
    float applyFilter(float input, float deltaT, bool isFirstSample);

    float RC() const { return RC_; }
    void setRC(float rc) { RC_ = rc; }
    float prevValue() const { return prevValue_; }
    void setPrevValue(float value) { prevValue_ = value; }

private:
    float RC_ = 0;
    float prevValue_ = 0;
};
