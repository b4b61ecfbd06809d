/*
 * Holds the colour and opacity of the paint bucket, announces their changes by key, and converts
 * them to and from a dictionary. Reading goes through the setters, so loaded values are announced
 * like any other change.
 */
#include "app/Classes/model/paint_bucket_settings_data.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/model/stroke_settings_data.h"

PaintBucketSettingsData::PaintBucketSettingsData() {
    // The getters capture this and read the field when called. The key has to match the one its
    // setter passes to changeValueForKey.
    declareProperty("color", [this] { return ns::Variant(color_); });
    declareProperty("opacity", [this] { return ns::Variant(opacity_); });
}

void PaintBucketSettingsData::setColor(KPXColorValuePtr color) {
    changeValueForKey("color", [&] { color_ = std::move(color); });
}

void PaintBucketSettingsData::setOpacity(float opacity) {
    changeValueForKey("opacity", [&] { opacity_ = opacity; });
}

ns::Dictionary PaintBucketSettingsData::toDictionary() const {
    ns::Dictionary d{{"opacity", ns::Value(opacity_)}};
    if (color_) d["color"] = ns::Value(color_->toDictionary());
    return d;
}

void PaintBucketSettingsData::fromDictionary(const ns::Value& d) {
    if (const ns::Value* v = d.find("opacity"); v && !v->isNull()) {
        const float opacity = settings_values::floatValue(*v);
        // The range is checked here because setOpacity does not check it; NaN fails both
        // comparisons and is ignored too.
        if (opacity >= kMinBrushOpacity && opacity <= kMaxBrushOpacity) setOpacity(opacity);
    }
    if (const ns::Value* v = d.find("color"); v && !v->isNull()) {
        if (auto color = KPXColorValue::fromDictionary(*v)) setColor(std::move(color));
    }
}
