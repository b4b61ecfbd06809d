// The drawing and stylus preferences: each a typed read or write of the settings storage under its own
// key, with the limits and text formats the stroke building expects.
#include <algorithm>
#include <cmath>

#include "app/Classes/model/app_data.h"

namespace {
// These strings are the names under which values are already stored; changing one would orphan the
// user's setting and bring back the default.
constexpr const char* kSmoothDrawing = "prefSmoothDrawing";
constexpr const char* kMinVelocity = "prefMinVelocity";
constexpr const char* kMaxVelocity = "prefMaxVelocity";
constexpr const char* kMinVelocityWidth = "prefMinVelocityWidth";
constexpr const char* kVelocityFilterLevel = "prefVelocityFilterLevel";
constexpr const char* kDynamicStrokeSmoothing = "prefDynamicStrokeSmoothing";
constexpr const char* kStrokeExtendsToFinalPoint = "prefStrokeExtendsToFinalPoint";
constexpr const char* kCriticallyDamped = "prefCriticallyDamped";
constexpr const char* kStrokeSmoothingMass = "prefStrokeSmoothingMass";
constexpr const char* kWidthSmoothingMass = "prefWidthSmoothingMass";
constexpr const char* kDynamicMassFactor = "prefDynamicMassFactor";
constexpr const char* kDynamicMassLimit = "prefDynamicMassLimit";
constexpr const char* kFastStroking = "prefFastStroking";
constexpr const char* kEnableBrushStyleMenu = "prefEnableBrushStyleMenu";
constexpr const char* kEnablePressureFiltering = "prefEnablePressureFiltering";
constexpr const char* kStylusFilterLevel = "prefStylusFilterLevel";
constexpr const char* kConnectToDistantStyli = "prefConnectToDistantStyli";
constexpr const char* kEnableStylusPressureIndicator = "prefEnableStylusPressureIndicator";
constexpr const char* kEnableNonProductionStyli = "prefEnableNonProductionStyli";
constexpr const char* kHideWhatsNewInformationButton = "hideWhatsNewInformationButton";
constexpr const char* kDocumentStorageVersion = "documentStorageVersion";

// A filter level is a fraction: below 0 is 0, from 1 up is 1.
float filterLevel(float value) {
    // The constant comes first so that NaN becomes 0: the comparison with it fails and max() then
    // keeps its first argument.
    float c = std::max(0.0f, value);
    return c < 1.0f ? c : 1.0f;
}
}  // namespace

// Like every accessor below, this dereferences settings_, so a storage must be attached first. The
// second argument is the value used when the key has no entry.
bool AppData::smoothDrawing() const { return settings_->boolForKeyDefaultValue(kSmoothDrawing, true); }
void AppData::setSmoothDrawing(bool value) { settings_->setBoolForKey(value, kSmoothDrawing); }

float AppData::minVelocity() const { return settings_->floatForKeyDefaultValue(kMinVelocity, 0.0f); }
void AppData::setMinVelocity(float value) { settings_->setFloatForKey(value, kMinVelocity); }

// Stored without a format, unlike the filter levels, so decimals are not cut by this setter.
float AppData::maxVelocity() const { return settings_->floatForKeyDefaultValue(kMaxVelocity, 2.2f); }
void AppData::setMaxVelocity(float value) { settings_->setFloatForKey(value, kMaxVelocity); }

// Kept as a whole number and only handed out as float; the default is 10. The range of 0 to 100 is
// enforced by the setter, so a number stored by other means comes back unchecked.
float AppData::minVelocityWidth() const {
    return static_cast<float>(settings_->integerForKeyDefaultValue(kMinVelocityWidth, 10));
}
void AppData::setMinVelocityWidth(float value) {
    float m = std::max(0.0f, value);
    // Cuts the fraction instead of rounding: 37.8 is stored as 37, -5 as 0 and 250 as 100. The
    // limit is tested before the cast because converting a float too large for the integer type is
    // undefined.
    std::int32_t stored = m < 100.0f ? static_cast<std::int32_t>(std::trunc(m)) : 100;
    settings_->setIntegerForKey(stored, kMinVelocityWidth);
}

float AppData::velocityFilterLevel() const { return settings_->floatForKeyDefaultValue(kVelocityFilterLevel, 0.6f); }
// Limited first and then formatted with one decimal: 0.64 is written as 0.6, and 1.7 as 1.0. The
// getter applies no limit of its own.
void AppData::setVelocityFilterLevel(float value) {
    settings_->setFloatForKeyFormatSpecifier(filterLevel(value), kVelocityFilterLevel, "%3.1f");
}

bool AppData::dynamicStrokeSmoothing() const { return settings_->boolForKeyDefaultValue(kDynamicStrokeSmoothing, true); }
void AppData::setDynamicStrokeSmoothing(bool value) { settings_->setBoolForKey(value, kDynamicStrokeSmoothing); }

// Has no setter, so the application only reads this value, and it differs from true only if the
// storage was changed by other means.
bool AppData::strokeExtendsToFinalPoint() const {
    return settings_->boolForKeyDefaultValue(kStrokeExtendsToFinalPoint, true);
}

bool AppData::criticallyDamped() const { return settings_->boolForKeyDefaultValue(kCriticallyDamped, true); }
void AppData::setCriticallyDamped(bool value) { settings_->setBoolForKey(value, kCriticallyDamped); }

float AppData::strokeSmoothingMass() const { return settings_->floatForKeyDefaultValue(kStrokeSmoothingMass, 0.3f); }
// Two decimals are kept, so 0.256 becomes 0.26; the value is not limited to a range.
void AppData::setStrokeSmoothingMass(float value) {
    settings_->setFloatForKeyFormatSpecifier(value, kStrokeSmoothingMass, "%4.2f");
}

float AppData::widthSmoothingMass() const { return settings_->floatForKeyDefaultValue(kWidthSmoothingMass, 4.0f); }
void AppData::setWidthSmoothingMass(float value) { settings_->setFloatForKey(value, kWidthSmoothingMass); }

float AppData::dynamicMassFactor() const { return settings_->floatForKeyDefaultValue(kDynamicMassFactor, 50.0f); }
void AppData::setDynamicMassFactor(float value) {
    // Both formats drop the decimals and differ only in the minimum width, which pads short
    // numbers with spaces: 7.4 gives " 7" and 120 gives "120". A value such as 99.7 takes the
    // first format and still comes out whole as "100", since the width never cuts digits.
    settings_->setFloatForKeyFormatSpecifier(value, kDynamicMassFactor, value < 100.0f ? "%2.0f" : "%3.0f");
}

// Read-only here, as are the brush style menu, pressure filtering, pressure indicator and
// non-production stylus preferences below.
float AppData::dynamicMassLimit() const { return settings_->floatForKeyDefaultValue(kDynamicMassLimit, 20.0f); }

bool AppData::fastStroking() const { return settings_->boolForKeyDefaultValue(kFastStroking, true); }
void AppData::setFastStroking(bool value) { settings_->setBoolForKey(value, kFastStroking); }

bool AppData::isBrushStyleMenuEnabled() const { return settings_->boolForKeyDefaultValue(kEnableBrushStyleMenu, false); }
bool AppData::isPressureFilteringEnabled() const {
    return settings_->boolForKeyDefaultValue(kEnablePressureFiltering, true);
}

float AppData::stylusFilterLevel() const { return settings_->floatForKeyDefaultValue(kStylusFilterLevel, 0.4f); }
// Follows the same rule as the velocity filter level: limited to 0 to 1, then written with one
// decimal.
void AppData::setStylusFilterLevel(float value) {
    settings_->setFloatForKeyFormatSpecifier(filterLevel(value), kStylusFilterLevel, "%3.1f");
}

bool AppData::connectToDistantStyli() const { return settings_->boolForKeyDefaultValue(kConnectToDistantStyli, false); }
void AppData::setConnectToDistantStyli(bool value) { settings_->setBoolForKey(value, kConnectToDistantStyli); }

// Also serves the property of the same name declared in app_data.cpp, which checks for a storage
// before it calls this.
bool AppData::isStylusPressureIndicatorEnabled() const {
    return settings_->boolForKeyDefaultValue(kEnableStylusPressureIndicator, false);
}
bool AppData::enableNonProductionStyli() const {
    return settings_->boolForKeyDefaultValue(kEnableNonProductionStyli, false);
}

bool AppData::hideWhatsNewInformationButton() const {
    return settings_->boolForKeyDefaultValue(kHideWhatsNewInformationButton, false);
}
// The two bookkeeping values reach the disk when they are set: a kill right after a first launch must not
// bring back its panels, nor make the next start take the new documents for old ones.
void AppData::setHideWhatsNewInformationButton(bool value) {
    settings_->setBoolForKey(value, kHideWhatsNewInformationButton);
    settings_->synchronize();
}

// A result of 0 can mean that no version was ever stored, so it cannot be told apart from a stored
// 0.
std::int32_t AppData::documentStorageVersion() const {
    return settings_->integerForKeyDefaultValue(kDocumentStorageVersion, 0);
}
void AppData::setDocumentStorageVersion(std::int32_t value) {
    settings_->setIntegerForKey(value, kDocumentStorageVersion);
    settings_->synchronize();
}

// Getters return stored numbers unchecked, so the correction happens in the setters: a stylus
// filter level of 1.7 is read as 1.7 and written back as 1.0. Running it again changes nothing
// more, because limited and rounded values pass through the setters unaltered. The pairs are
// independent, so their order does not matter.
void AppData::resumeSettings() {
    setSmoothDrawing(smoothDrawing());
    setDynamicStrokeSmoothing(dynamicStrokeSmoothing());
    setStrokeSmoothingMass(strokeSmoothingMass());
    setWidthSmoothingMass(widthSmoothingMass());
    setDynamicMassFactor(dynamicMassFactor());
    setMinVelocity(minVelocity());
    setMaxVelocity(maxVelocity());
    setMinVelocityWidth(minVelocityWidth());
    setVelocityFilterLevel(velocityFilterLevel());
    setStylusFilterLevel(stylusFilterLevel());
    setConnectToDistantStyli(connectToDistantStyli());
}
