/*
 * Keeps a process-wide map from brand number to the functions that test for and make that brand's
 * manager; lookups return copies, so later changes to the table don't affect a class already
 * handed out.
 */
#include "shared/stylus/Classes/sty_stylus_brand_manager_classes.h"

#include <map>

namespace STYStylusBrandManagerClasses {

namespace {
// Main thread only, like the whole stylus layer.
std::map<int, STYStylusBrandManagerClass>& table() {
    static std::map<int, STYStylusBrandManagerClass> classes;
    return classes;
}
}  // namespace

void registerClass(int brand, STYStylusBrandManagerClass brandClass) { table()[brand] = std::move(brandClass); }

std::optional<STYStylusBrandManagerClass> classForBrand(int brand) {
    auto it = table().find(brand);
    if (it == table().end()) return std::nullopt;
    return it->second;
}

bool isBrandSupported(int brand) {
    auto brandClass = classForBrand(brand);
    // A class registered with an empty isSupported counts as unsupported, since calling an empty
    // std::function throws.
    return brandClass && brandClass->isSupported && brandClass->isSupported();
}

void removeAllClassesForTesting() { table().clear(); }

}  // namespace STYStylusBrandManagerClasses
