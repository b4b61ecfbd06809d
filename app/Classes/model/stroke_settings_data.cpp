/*
 * Holds the brush settings of a stroke, announces each change by key and converts the settings to
 * and from a dictionary. Loading and copying both go through the setters, so the limits on the
 * numeric settings are applied in one place whatever the source. The settings_values helpers
 * accept numbers given as numbers or as text and are shared with other settings classes.
 */
#include "app/Classes/model/stroke_settings_data.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/model/model_settings_storage.h"

namespace settings_values {

float floatValue(const ns::Value& value) {
    // Text is accepted because settings may be stored as formatted text; its leading number
    // counts.
    if (value.isString()) return static_cast<float>(settings_text::leadingNumber(value.stringValue()));
    return static_cast<float>(value.realValue());
}

std::int64_t integerValue(const ns::Value& value) {
    // The cast drops the fraction, so the text "2.7" gives 2.
    if (value.isString()) return static_cast<std::int64_t>(settings_text::leadingNumber(value.stringValue()));
    return value.integerValue();
}

// With limits 0 and 1, 5 gives 1 and -2 gives 0. NaN fails both comparisons and comes out as the
// maximum, so the result lies within the limits for any input as long as minimum does not exceed
// maximum.
float clamped(float value, float minimum, float maximum) {
    if (minimum > value) value = minimum;
    return value < maximum ? value : maximum;
}

}  // namespace settings_values

namespace {

// Treats a null value like a missing key, so callers have a single pointer to test.
const ns::Value* present(const ns::Value& dictionary, const char* key) {
    const ns::Value* value = dictionary.find(key);
    return value && !value->isNull() ? value : nullptr;
}

}  // namespace

StrokeSettingsData::StrokeSettingsData() {
    // Each getter reads its field when called, and each key must be the same text its setter
    // passes to changeValueForKey.
    declareProperty("brushType", [this] { return ns::Variant(brushType_); });
    declareProperty("color", [this] { return ns::Variant(color_); });
    declareProperty("opacity", [this] { return ns::Variant(opacity_); });
    declareProperty("taperLength", [this] { return ns::Variant(taperLength_); });
    declareProperty("fidelity", [this] { return ns::Variant(fidelity_); });
    declareProperty("velocityType", [this] { return ns::Variant(velocityType_); });
    declareProperty("brushSize", [this] { return ns::Variant(brushSize_); });
    declareProperty("brushYScale", [this] { return ns::Variant(brushYScale_); });
    declareProperty("brushAngle", [this] { return ns::Variant(brushAngle_); });
}

void StrokeSettingsData::setBrushType(std::string brushType) {
    changeValueForKey("brushType", [&] { brushType_ = std::move(brushType); });
}

void StrokeSettingsData::setColor(KPXColorValuePtr color) {
    changeValueForKey("color", [&] { color_ = std::move(color); });
}

void StrokeSettingsData::setOpacity(float opacity) {
    // The value is clamped before it is stored, so the field never holds what the caller passed if
    // that was out of range.
    changeValueForKey("opacity", [&] { opacity_ = settings_values::clamped(opacity, kMinBrushOpacity, kMaxBrushOpacity); });
}

void StrokeSettingsData::setTaperLength(float taperLength) {
    changeValueForKey("taperLength", [&] {
        taperLength_ = settings_values::clamped(taperLength, kMinBrushTaperLength, kMaxBrushTaperLength);
    });
}

void StrokeSettingsData::setFidelity(float fidelity) {
    changeValueForKey("fidelity", [&] { fidelity_ = settings_values::clamped(fidelity, kMinBrushFidelity, kMaxBrushFidelity); });
}

void StrokeSettingsData::setVelocityType(std::int32_t velocityType) {
    // Stored unchecked, unlike the float settings; the range is enforced where values enter or
    // leave a dictionary.
    changeValueForKey("velocityType", [&] { velocityType_ = velocityType; });
}

void StrokeSettingsData::setBrushSize(float brushSize) {
    changeValueForKey("brushSize", [&] { brushSize_ = settings_values::clamped(brushSize, kMinBrushSize, kMaxBrushSize); });
}

void StrokeSettingsData::setBrushYScale(float brushYScale) {
    changeValueForKey("brushYScale",
                      [&] { brushYScale_ = settings_values::clamped(brushYScale, kMinBrushYScale, kMaxBrushYScale); });
}

void StrokeSettingsData::setBrushAngle(float brushAngle) {
    changeValueForKey("brushAngle", [&] { brushAngle_ = settings_values::clamped(brushAngle, kMinBrushAngle, kMaxBrushAngle); });
}

void StrokeSettingsData::copySettingsFrom(const StrokeSettingsDataPtr& other) {
    // Copying from itself would change nothing but would still run every setter.
    if (!other || other.get() == this) return;
    // The settings are copied one by one, so an observer called during the copy can see new values
    // beside old ones.
    setBrushType(other->brushType());
    setColor(other->color());
    setOpacity(other->opacity());
    setTaperLength(other->taperLength());
    setFidelity(other->fidelity());
    setVelocityType(other->velocityType());
    setBrushSize(other->brushSize());
    setBrushYScale(other->brushYScale());
    setBrushAngle(other->brushAngle());
}

// Valid types are 0 to 2 and anything else becomes 0, so 3 and -1 both give 0. The check is made
// on the 64-bit value, before the narrowing cast could turn a large number into a valid one.
std::int32_t StrokeSettingsData::velocityTypeFromNSInteger(std::int64_t value) {
    return value >= 0 && value <= 2 ? static_cast<std::int32_t>(value) : 0;
}

// Repeats the check on the way out, because setVelocityType accepts any number.
std::int64_t StrokeSettingsData::NSIntegerFromVelocityType(std::int32_t value) { return value >= 0 && value <= 2 ? value : 0; }

ns::Dictionary StrokeSettingsData::toDictionary() const {
    ns::Dictionary d{
        {"brushType", ns::Value(brushType_)},
        {"opacity", ns::Value(opacity_)},
        {"brushSize", ns::Value(brushSize_)},
        {"taperLength", ns::Value(taperLength_)},
        {"brushYScale", ns::Value(brushYScale_)},
        {"brushAngle", ns::Value(brushAngle_)},
        {"velocityType", ns::Value(static_cast<long long>(NSIntegerFromVelocityType(velocityType_)))},
        {"fidelity", ns::Value(fidelity_)},
    };
    // Without a colour the key is left out, and fromDictionary() then keeps the colour it already
    // has.
    if (color_) d["color"] = ns::Value(color_->toDictionary());
    return d;
}

// Changes only the settings whose keys are present. An opacity beyond the limits is clamped by its
// setter here, whereas PaintBucketSettingsData ignores one.
void StrokeSettingsData::fromDictionary(const ns::Value& d) {
    // Only text is taken as a brush type; any other kind of value leaves the current one.
    if (const auto* v = present(d, "brushType"); v && v->isString()) setBrushType(v->stringValue());
    if (const auto* v = present(d, "opacity")) setOpacity(settings_values::floatValue(*v));
    if (const auto* v = present(d, "brushSize")) setBrushSize(settings_values::floatValue(*v));
    if (const auto* v = present(d, "color")) {
        // A colour that does not read leaves the current one in place.
        if (auto color = KPXColorValue::fromDictionary(*v)) setColor(std::move(color));
    }
    if (const auto* v = present(d, "taperLength")) setTaperLength(settings_values::floatValue(*v));
    if (const auto* v = present(d, "brushYScale")) setBrushYScale(settings_values::floatValue(*v));
    if (const auto* v = present(d, "brushAngle")) setBrushAngle(settings_values::floatValue(*v));
    if (const auto* v = present(d, "velocityType")) setVelocityType(velocityTypeFromNSInteger(settings_values::integerValue(*v)));
    if (const auto* v = present(d, "fidelity")) setFidelity(settings_values::floatValue(*v));
}
