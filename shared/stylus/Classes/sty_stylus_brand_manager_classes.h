#pragma once
// The brand manager classes this build has, by brand number. Each brand's adapter registers its class
// (whether the device can run its kit, and how to make its manager); the stylus manager makes one manager
// per registered, supported brand, and skips a brand missing from the table like an unsupported one.

#include <functional>
#include <optional>

#include "shared/stylus/Classes/sty_stylus_brand_manager.h"

struct STYStylusBrandManagerClass {
    std::function<bool()> isSupported;
    std::function<STYStylusBrandManagerPtr()> make;
};

namespace STYStylusBrandManagerClasses {

// Replaces any class registered for the brand.
void registerClass(int brand, STYStylusBrandManagerClass brandClass);
std::optional<STYStylusBrandManagerClass> classForBrand(int brand);
// True when the brand's class is registered and answers isSupported.
bool isBrandSupported(int brand);
void removeAllClassesForTesting();

}  // namespace STYStylusBrandManagerClasses
