/*
 * Every output becomes the start of the next blend: with RC 0.4 and deltaT 0.1, 0 moves to 0.2 for
 * input 1.
 */
#include "shared/stylus/Classes/sty_low_pass_filter.h"

float STYLowPassFilter::applyFilter(float input, float deltaT, bool isFirstSample) {
    float output = input;
    if (!isFirstSample) {
        const float denominator = RC_ + deltaT;
        output = denominator == 0.0f ? prevValue_ : prevValue_ + deltaT / denominator * (input - prevValue_);
    }
    prevValue_ = output;
    return output;
}
