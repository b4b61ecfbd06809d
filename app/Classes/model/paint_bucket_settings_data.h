#pragma once
// The paint bucket's colour and opacity, observable by key path
// ("instance.appData.paintBucketSettings.opacity").

#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

class PaintBucketSettingsData : public ns::Object {
public:
    PaintBucketSettingsData();

    const KPXColorValuePtr& color() const { return color_; }
    void setColor(KPXColorValuePtr color);
    float opacity() const { return opacity_; }
    // Stores any value unchanged.
    void setOpacity(float opacity);

    // {"opacity", "color"}.
    ns::Dictionary toDictionary() const;
    // An opacity outside the brush limits is ignored (not clamped); a colour that does not read is too.
    void fromDictionary(const ns::Value& dictionary);

private:
    KPXColorValuePtr color_;
    float opacity_ = 0;
};

using PaintBucketSettingsDataPtr = std::shared_ptr<PaintBucketSettingsData>;
