#pragma once
// The smoothing every brand stylus applies to its pressure: each request moves the stored time, and with the
// filter on, the step since the previous request (in 20 ms units, at most 1) sets how far the output moves.

#include <memory>

#include "shared/stylus/Classes/sty_low_pass_filter.h"

// `base` filtered at `now` (milliseconds); `timeStamp` holds the previous request's time and takes `now`.
// A missing filter is made with RC `filterLevel` when first needed.
float filterBrandPressure(std::unique_ptr<STYLowPassFilter>& filter, float filterLevel, float base, double now,
                          double& timeStamp, bool isNewStroke, bool useFilter);

// Seconds as milliseconds rounded through single precision, as the Wacom and Jot styli keep their sample
// times (at 100,000 s that is a resolution of 8 ms).
double singlePrecisionMilliseconds(double seconds);
